// The kit's dark theme: every default colour and size of every widget, in one
// table, so that a widget never hard-codes a look of its own.
//
// Colours are Tk colour names ("gray10"), "#RRGGBB", or "transparent", which
// makes a widget take the colour of what it stands on (its parent's fill, or
// the window's background). Sizes are in the kit's pixels, before scaling.
//
// The screens' colours that mean something (a danger button, a muted text, a
// profile) are named once, by what they mean, in CORES; the widget defaults
// below take theirs from there where the meaning is the same.
#pragma once

#include <string>

namespace vorelian::kit {

inline constexpr const char* TRANSPARENTE = "transparent";

// The colours of the screens by role. A colour that two places use with one
// meaning is here; a shade that one widget alone uses stays with it. A
// button's role comes in pairs: its fill, and its fill under the pointer.
struct TemaCores {
  // Surfaces.
  const char* fundo = "gray10";   // the window's and every screen's background
  const char* area = "gray14";    // a list or text area set on a screen
  const char* painel = "gray18";  // a gallery's panel, a phase's card
  const char* barra = "gray22";   // the galleries' tool bars and side bars
  const char* linha = "gray20";   // an item of a list: a row, a card to choose
  const char* campo = "gray20";   // the fill of an entry or a text box
  const char* cartao = "gray16";  // a settings card, an experiment's summary, a busy message
  const char* caixa = "gray17";   // the box of a form or a choice: login, profiles, a package
  const char* veu = "#0A0A0A";    // what covers a screen while it loads or closes
  const char* borda = "gray35";   // borders, and the thin rules of lists and forms
  const char* regra = "gray30";   // a rule that sets a screen's parts apart

  // Texts.
  const char* texto = "gray85";              // titles and ordinary text
  const char* texto_forte = "gray90";        // names and headings that stand out
  const char* texto_secundario = "gray55";   // what explains or completes a title
  const char* texto_claro = "gray80";        // text read on a card: a message, a row, a value
  const char* texto_rotulo = "gray70";       // the caption of a field
  const char* texto_suave = "gray60";        // captions, busy lines, quiet remarks
  const char* texto_apagado = "gray50";      // quiet texts: counts, inactive states
  const char* texto_dica = "gray45";         // hints, and the message of an empty list
  const char* texto_sobre_claro = "gray10";  // text on a bright fill
  const char* texto_sobre_cor = "white";     // text on a saturated button

  // Buttons.
  const char* primario = "#2B5EA7";  // the action that goes on: Continue, Save, OK
  const char* primario_hover = "#1E4580";
  const char* neutro = "gray30";  // Back, Cancel, and actions beside the main one
  const char* neutro_hover = "gray20";
  const char* sucesso = "#2E7D32";  // start, restore, use, install, make available
  const char* sucesso_hover = "#1B5E20";
  const char* perigo = "#B71C1C";  // delete, end, switch off
  const char* perigo_hover = "#7F0000";
  const char* aviso = "#F9A825";  // a warning: a pre-test (dark text on it), a name left unchanged
  const char* aviso_hover = "#F57F17";
  const char* acao = "#1565C0";  // the galleries' actions and current folder, a question's Yes
  const char* acao_hover = "#0D47A1";
  const char* duplicar = "#5D4E8A";  // duplicating an experiment
  const char* duplicar_hover = "#3E2F6A";
  const char* oculto = "#4A148C";  // an experiment hidden from the laboratory's participants
  const char* oculto_hover = "#38006b";
  const char* pacotes = "#1E3A6E";  // the content packages' buttons
  const char* pacotes_hover = "#162D58";
  const char* ferramenta = "gray30";  // the galleries' plain tools, and a folder not chosen
  const char* ferramenta_hover = "gray25";
  const char* ferramenta_clara = "gray35";  // the tool beside them that makes something new
  const char* ferramenta_clara_hover = "gray30";
  const char* equipe = "#37474F";  // a staff's own step: publish to the laboratory, set a password
  const char* equipe_hover = "#263238";
  const char* discreto = "gray20";  // a card's quiet button: delete for good, in texto_apagado
  const char* sair = "gray25";      // the footer's way out: End, or the technician's Back

  // States and messages.
  const char* destaque = "#5b9cf6";  // the chosen or current value, the teacher's login
  const char* destaque_hover = "#3a7de0";
  const char* opcao = "gray25";  // an option not chosen: a language, a picture without a number
  const char* opcao_hover = "gray35";
  const char* erro = "#E53935";       // a refused input, a failure
  const char* ativo = "#43A047";      // a state in force, a success
  const char* feito = "#66BB6A";      // what is done or went well
  const char* alerta = "#FFB74D";     // what the user should look at after a session
  const char* atencao = "#E8A820";    // a newer version, a mode not to be had
  const char* ajuda = "#64B5F6";      // help texts and the help badge's mark
  const char* selo_ajuda = "gray25";  // the help badge's fill
  const char* fase_atual = "orange";  // the phase running now, in a pre-test's panels

  // Light texts on the dark tints of banners and status boxes.
  const char* texto_sucesso = "#A5D6A7";
  // The dark green under a light text: a done message, the phase running now.
  const char* tinta_sucesso = "#1B3A1B";
  const char* texto_aviso = "#FFCC80";
  const char* texto_erro = "#EF9A9A";
  const char* texto_info = "#90CAF9";

  // Profiles: each one's accent (card border, badge, buttons), and under the pointer.
  const char* aluno = "#5b9cf6";
  const char* aluno_hover = "#3a7de0";
  const char* professor = "#1a4fa8";
  const char* professor_hover = "#0f3272";
  const char* participante = "#4A8C4A";
  const char* participante_hover = "#2E6B2E";
  const char* pesquisador = "#1B5E20";
  const char* pesquisador_hover = "#0f3d13";
  const char* tecnico = "#546E7A";
  const char* tecnico_hover = "#37474F";

  // Environments: each one's box on the profiles screen, and its border.
  const char* aula = "#1B3A6B";
  const char* aula_borda = "#4A7AC7";
  const char* pesquisa = "#1B3A1B";
  const char* pesquisa_borda = "#4A8C4A";

  // The session monitor beside the participant's grid.
  const char* legenda = "gray48";         // the captions of its values and sections
  const char* valor_destacado = "white";  // the schedule, and the progress through it
  const char* alvo = "lightgreen";        // the target picture, and the clicks on it
  const char* grade_visivel = "green";
  const char* grade_oculta = "red";
  const char* regra_painel = "gray25";  // the rules of the session's side panels

  // The brand: the splash and the two-colour title.
  const char* marca_creme = "#F8F4EC";
  const char* marca_marinho = "#1B365D";
  const char* marca_marinho_hover = "#12244A";
  const char* marca_dourado = "#B5894A";
};

inline constexpr TemaCores CORES{};

struct TemaJanela {
  std::string fundo = CORES.fundo;
};

struct TemaQuadro {
  std::string cor = CORES.area;         // a frame on a window
  std::string cor_aninhado = "gray17";  // a frame on a filled frame
  std::string cor_borda = "gray30";
  int raio = 6;
  int largura_borda = 0;
  int largura = 200;
  int altura = 200;
};

struct TemaBotao {
  std::string cor = CORES.primario;
  std::string cor_hover = CORES.primario_hover;
  std::string cor_texto = "gray92";
  std::string cor_texto_desabilitado = "gray55";
  std::string cor_borda = "gray40";
  int raio = 6;
  int largura_borda = 0;
  int largura = 140;
  int altura = 28;
  int espaco_imagem = 6;  // between image and text when both are shown
  // The ring that shows the keyboard focus, over the border.
  std::string cor_foco = CORES.destaque;
  int largura_foco = 2;
};

struct TemaRotulo {
  std::string cor = TRANSPARENTE;
  std::string cor_texto = CORES.texto;
  std::string cor_texto_desabilitado = "gray55";
  int raio = 0;
  int largura = 0;
  int altura = 28;
};

struct TemaEntrada {
  std::string cor = CORES.campo;
  std::string cor_borda = CORES.borda;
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
  std::string cor_borda = CORES.borda;
  std::string cor_texto = CORES.texto;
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
  std::string cor = CORES.primario;
  std::string cor_seta = "#24508F";  // the strip that holds the arrow
  std::string cor_hover = CORES.primario_hover;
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
  std::string cor = CORES.primario;
  std::string cor_hover = CORES.primario_hover;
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
  std::string cor_progresso = CORES.primario;
  int raio = 4;
  int largura = 200;
  int altura = 8;
  double fracao_indeterminada = 0.2;  // width of the moving block
  int passo_ms = 20;                  // animation step of indeterminate mode
};

struct TemaDialogo {
  std::string fundo = CORES.fundo;
  // The dialog's own edge: a borderless dialog has no window manager's frame,
  // and its background is the screen's.
  std::string cor_moldura = CORES.borda;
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
