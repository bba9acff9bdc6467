// The kit's dark theme: every default colour and size of every widget, in one
// table, so that a widget never hard-codes a look of its own.
//
// Colours are Tk colour names ("gray10"), "#RRGGBB", or "transparent", which
// makes a widget take the colour of what it stands on (its parent's fill, or
// the window's background). Sizes are in the kit's pixels, before scaling.
#pragma once

#include <string>

namespace vorelian::kit {

inline constexpr const char* TRANSPARENTE = "transparent";

struct TemaJanela {
  std::string fundo = "gray10";
};

struct TemaQuadro {
  std::string cor = "gray14";           // a frame on a window
  std::string cor_aninhado = "gray17";  // a frame on a filled frame
  std::string cor_borda = "gray30";
  int raio = 6;
  int largura_borda = 0;
  int largura = 200;
  int altura = 200;
};

struct TemaBotao {
  std::string cor = "#2B5EA7";
  std::string cor_hover = "#1E4580";
  std::string cor_texto = "gray92";
  std::string cor_texto_desabilitado = "gray55";
  std::string cor_borda = "gray40";
  int raio = 6;
  int largura_borda = 0;
  int largura = 140;
  int altura = 28;
  int espaco_imagem = 6;  // between image and text when both are shown
};

struct TemaRotulo {
  std::string cor = TRANSPARENTE;
  std::string cor_texto = "gray85";
  std::string cor_texto_desabilitado = "gray55";
  int raio = 0;
  int largura = 0;
  int altura = 28;
};

struct TemaEntrada {
  std::string cor = "gray20";
  std::string cor_borda = "gray35";
  std::string cor_texto = "gray90";
  std::string cor_texto_desabilitado = "gray55";
  std::string cor_placeholder = "gray50";
  int raio = 6;
  int largura_borda = 2;
  int largura = 140;
  int altura = 28;
};

struct TemaCaixaTexto {
  std::string cor = "gray17";
  std::string cor_borda = "gray35";
  std::string cor_texto = "gray85";
  int raio = 6;
  int largura_borda = 0;
  int largura = 200;
  int altura = 200;
};

struct TemaBarraRolagem {
  std::string cor = TRANSPARENTE;
  std::string cor_botao = "gray35";
  std::string cor_botao_hover = "gray50";
  int largura = 16;
  int tamanho_minimo_botao = 20;
};

struct TemaMenuOpcoes {
  std::string cor = "#2B5EA7";
  std::string cor_seta = "#24508F";  // the strip that holds the arrow
  std::string cor_hover = "#1E4580";
  std::string cor_texto = "gray92";
  std::string cor_texto_desabilitado = "gray60";
  std::string cor_lista = "gray20";
  std::string cor_lista_texto = "gray90";
  std::string cor_lista_hover = "gray30";
  int raio = 6;
  int largura = 140;
  int altura = 28;
};

struct TemaMarcacao {  // check boxes and radio buttons
  std::string cor = "#2B5EA7";
  std::string cor_hover = "#1E4580";
  std::string cor_borda = "gray50";
  std::string cor_marca = "gray95";
  std::string cor_texto = "gray85";
  std::string cor_texto_desabilitado = "gray55";
  int tamanho_caixa = 22;
  int raio_caixa = 5;
  int largura_borda = 2;
  int espaco_texto = 6;
  int altura = 24;
};

struct TemaBarraProgresso {
  std::string cor = "gray30";
  std::string cor_progresso = "#2B5EA7";
  int raio = 4;
  int largura = 200;
  int altura = 8;
  double fracao_indeterminada = 0.2;  // width of the moving block
  int passo_ms = 20;                  // animation step of indeterminate mode
};

struct TemaDialogo {
  std::string fundo = "gray10";
  // The dialog's own edge: a borderless dialog has no window manager's frame,
  // and its background is the screen's.
  std::string cor_moldura = "gray35";
  int largura_moldura = 1;
};

struct Tema {
  TemaJanela janela;
  TemaQuadro quadro;
  TemaBotao botao;
  TemaRotulo rotulo;
  TemaEntrada entrada;
  TemaCaixaTexto caixa_texto;
  TemaBarraRolagem barra_rolagem;
  TemaMenuOpcoes menu_opcoes;
  TemaMarcacao marcacao;
  TemaBarraProgresso barra_progresso;
  TemaDialogo dialogo;
  int tamanho_fonte = 13;
};

// The one theme of the program (dark).
const Tema& tema();

}  // namespace vorelian::kit
