// Package encryption as publishing and the synchronisation pass use it: a
// package of the largest publishable size (15 MiB) encrypted and decrypted
// under the institution key, in MB/s, beside `openssl speed` for AES-256-GCM
// on 1 MiB blocks in the same run. Then one derivation of the backup key
// (PBKDF2-HMAC-SHA256, 200000 iterations) in ms, beside Python's hashlib.
//
// Usage: bench_cripto [rounds]   (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "comum/cifra.h"
#include "sync/cripto.h"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using namespace vorelian;

namespace {

constexpr std::size_t TAMANHO_PACOTE = 15728640;

double segundos_desde(Relogio::time_point inicio) {
  return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

// The first line of a command's output.
std::string saida_de(const std::string& comando) {
  std::unique_ptr<FILE, decltype(&pclose)> p(popen(comando.c_str(), "r"), &pclose);
  std::string texto;
  char linha[512];
  while (p && fgets(linha, sizeof linha, p.get())) texto += linha;
  return texto;
}

// `openssl speed`'s AES-256-GCM rate on 1 MiB blocks, in MB/s (0 if unknown).
double referencia_openssl() {
  const std::string saida =
      saida_de("openssl speed -evp aes-256-gcm -bytes 1048576 -seconds 3 2>/dev/null");
  const std::size_t pos = saida.rfind("AES-256-GCM");
  if (pos == std::string::npos) return 0;
  return std::atof(saida.c_str() + pos + 11) / 1000.0;  // printed in 1000s of bytes/s
}

}  // namespace

int main(int argc, char** argv) {
  const int voltas = argc > 1 ? std::atoi(argv[1]) : 20;

  std::string modelo = (fs::temp_directory_path() / "bench-cripto-XXXXXX").string();
  if (!mkdtemp(modelo.data())) return 1;
  setenv("APPDATA", modelo.c_str(), 1);
  sync::salvar_k1(comum::bytes_aleatorios(32));
  if (!sync::carregar_k1()) {
    std::fprintf(stderr, "no key could be stored\n");
    return 1;
  }

  double carga[3] = {};
  getloadavg(carga, 3);
  std::printf("package of %zu bytes, %d rounds; load average %.1f\n", TAMANHO_PACOTE, voltas,
              carga[0]);

  const std::string pacote = comum::bytes_aleatorios(TAMANHO_PACOTE);
  // Each call's output is dropped before the next, as publishing drops it
  // after the upload (both loops alike).
  std::size_t cifrados = 0;
  auto inicio = Relogio::now();
  for (int i = 0; i < voltas; ++i) cifrados += sync::criptografar(pacote).size();
  const double t_cifrar = segundos_desde(inicio);
  const std::string cifrado = sync::criptografar(pacote);
  if (cifrados != cifrado.size() * voltas) return 1;

  std::size_t abertos = 0;
  inicio = Relogio::now();
  for (int i = 0; i < voltas; ++i) abertos += sync::descriptografar(cifrado).value_or("").size();
  const double t_decifrar = segundos_desde(inicio);
  if (abertos != TAMANHO_PACOTE * voltas) {
    std::fprintf(stderr, "decryption failed\n");
    return 1;
  }

  const double mb = TAMANHO_PACOTE * static_cast<double>(voltas) / 1e6;
  const double referencia = referencia_openssl();
  std::printf("encrypt:        %8.0f MB/s  (%.1f ms per package)\n", mb / t_cifrar,
              1000 * t_cifrar / voltas);
  std::printf("decrypt:        %8.0f MB/s  (%.1f ms per package)\n", mb / t_decifrar,
              1000 * t_decifrar / voltas);
  std::printf("openssl speed:  %8.0f MB/s  (AES-256-GCM, 1 MiB blocks)\n", referencia);
  if (referencia > 0)
    std::printf("ratio:          encrypt %.2f, decrypt %.2f of openssl speed\n",
                mb / t_cifrar / referencia, mb / t_decifrar / referencia);

  inicio = Relogio::now();
  const std::string derivada = comum::pbkdf2_sha256("senha do laboratório", "Escola", 200000, 32);
  const double t_pbkdf2 = segundos_desde(inicio);
  const double ref_pbkdf2 = std::atof(
      saida_de("python3 -c \"import hashlib,time; t=time.perf_counter(); "
               "hashlib.pbkdf2_hmac('sha256', b'senha', b'Escola', 200000, 32); "
               "print(time.perf_counter()-t)\" 2>/dev/null")
          .c_str());
  std::printf("key derivation: %8.1f ms   (PBKDF2-HMAC-SHA256, 200000 iterations)\n",
              1000 * t_pbkdf2);
  std::printf("python hashlib: %8.1f ms\n", 1000 * ref_pbkdf2);
  if (ref_pbkdf2 > 0) std::printf("ratio:          %.2f of python hashlib's time\n", t_pbkdf2 / ref_pbkdf2);

  fs::remove_all(modelo);
  return derivada.size() == 32 ? 0 : 1;
}
