// vorelian-servidor: runs the stand-in of the hosted backend on 127.0.0.1
// until SIGINT or SIGTERM.
//
//   vorelian-servidor [--porta N] [--banco ARQUIVO] [--configuracao-programa ARQUIVO]
//
// The keys come from the environment (VORELIAN_SERVIDOR_CHAVE_ANONIMA and
// VORELIAN_SERVIDOR_CHAVE_SERVICO), never from the command line, which other
// users can read. --configuracao-programa merges the address and the anonymous
// key into the program's installation settings file once the port is known;
// the service key is never written there. The address is printed on stdout.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "servidor/antessala.h"
#include "servidor/servidor.h"

namespace {

namespace fs = std::filesystem;

std::string ambiente(const char* nome) {
  const char* valor = std::getenv(nome);
  return valor ? valor : "";
}

// Sets the two backend keys of the settings file, keeping every other key.
void gravar_configuracao(const fs::path& arquivo, const std::string& url,
                         const std::string& chave) {
  auto configuracao = vorelian::comum::ler_json_ou(arquivo, nlohmann::ordered_json::object());
  if (!configuracao.is_object()) configuracao = nlohmann::ordered_json::object();
  configuracao["supabase_url"] = url;
  configuracao["supabase_key"] = chave;
  vorelian::comum::escrever_atomico(arquivo, vorelian::comum::json_indentado(configuracao));
}

// Room for every connection the stand-in watches: the usual soft limit of
// open files is below it, and a process out of descriptors accepts no one.
void abrir_espaco_para_conexoes() {
  using vorelian::servidor::Antessala;
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return;
  const rlim_t preciso = Antessala::CONEXOES_MAXIMAS + Antessala::DESCRITORES_RESERVADOS;
  if (limite.rlim_cur != RLIM_INFINITY && limite.rlim_cur < preciso) {
    limite.rlim_cur = limite.rlim_max == RLIM_INFINITY ? preciso : std::min(limite.rlim_max, preciso);
    ::setrlimit(RLIMIT_NOFILE, &limite);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int porta = 0;
  vorelian::servidor::OpcoesServidor opcoes;
  std::string configuracao_programa;
  for (int i = 1; i < argc; ++i) {
    std::string opcao = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "missing value for " << opcao << "\n";
      return 2;
    }
    std::string valor = argv[++i];
    if (opcao == "--porta") {
      porta = std::atoi(valor.c_str());
    } else if (opcao == "--banco") {
      opcoes.banco = valor;
    } else if (opcao == "--configuracao-programa") {
      configuracao_programa = valor;
    } else {
      std::cerr << "unknown option " << opcao << "\n";
      return 2;
    }
  }
  abrir_espaco_para_conexoes();
  // Large answers are mapped apart and so go back to the system once sent,
  // instead of staying with the heap at their peak.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  opcoes.chave_anonima = ambiente("VORELIAN_SERVIDOR_CHAVE_ANONIMA");
  opcoes.chave_servico = ambiente("VORELIAN_SERVIDOR_CHAVE_SERVICO");

  // The signals are taken by sigwait below, never by a worker thread.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

  try {
    vorelian::servidor::Servidor servidor(opcoes);
    int escutando = servidor.iniciar(porta);
    std::string url = "http://127.0.0.1:" + std::to_string(escutando);
    if (!configuracao_programa.empty()) {
      gravar_configuracao(configuracao_programa, url, opcoes.chave_anonima);
    }
    std::cout << url << std::endl;
    int sinal = 0;
    sigwait(&sinais, &sinal);
    servidor.parar();
  } catch (const std::exception& erro) {
    std::cerr << "vorelian-servidor: " << erro.what() << "\n";
    return 1;
  }
  return 0;
}
