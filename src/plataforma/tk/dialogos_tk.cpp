// The dialogs on screen. The file and folder choosers are the Ttk ones of
// the fsdialog package (Debian's tk-fsdialog), loaded on first use after the
// Ttk theme has been given the program's colours (cores_dialogos); the
// message boxes are Tk's own, coloured through the option database.
//
// Each of these dialogs is built and mapped inside the call, in its own event
// loop. Its owner is the window asked for, else the one holding the input
// grab (a dialog the call came from), else the root window. Before it is
// first mapped it is made borderless when its owner's window is (a window
// manager keeps the windows it manages under a borderless one), centred over
// that window, and raised whenever it is mapped, so it is never hidden under
// the full-screen root window; so is every window the toolkit's dialogs open
// over it (a chooser's complaint or question, its new-folder window). While
// it is open it holds the grab and the
// keyboard focus; when the call returns, the window that held them before
// gets them back.
#include <grp.h>
#include <pwd.h>
#include <tcl.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/tk/comandos.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/nomes_fora_do_utf8.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

// A fixed script: no outside text goes into it. The colours come as the
// argument of ::vorelian::colorir (see CoresDialogos).
constexpr const char* kTemaEscuro = R"tcl(
  namespace eval ::vorelian {}
  proc ::vorelian::colorir {cores} {
    array set c $cores
    ttk::style theme use clam
    ttk::style configure . -background $c(fundo) -foreground $c(texto) \
      -fieldbackground $c(campo) -selectbackground $c(selecao) \
      -selectforeground $c(texto_selecao) -insertcolor $c(texto) -bordercolor $c(borda) \
      -lightcolor $c(claro) -darkcolor $c(campo) -troughcolor $c(campo)
    ttk::style map . -background [list disabled $c(fundo) active $c(ativo) pressed $c(pressionado)] \
      -foreground [list disabled $c(texto_apagado)]
    ttk::style configure Treeview -background $c(campo) -fieldbackground $c(campo) \
      -foreground $c(texto)
    ttk::style map Treeview -background [list selected $c(selecao)] \
      -foreground [list selected $c(texto_selecao)]
    ttk::style configure Heading -background $c(claro) -foreground $c(texto)
    foreach {padrao valor} [list \
      *TkFDialog*Menu.background $c(fundo) *TkFDialog*Menu.foreground $c(texto) \
      *Dialog.background $c(fundo) *Dialog*Label.background $c(fundo) \
      *Dialog*Label.foreground $c(texto) *Dialog*Frame.background $c(fundo)] {
      option add $padrao $valor widgetDefault
    }
  }
  package require fsdialog
  # What the patches below take over or wrap, by name: the package keeps
  # them private, and an update that renames one would leave a patch that
  # does nothing (or breaks a chooser) unseen. The choosers refuse to load.
  foreach {classe metodos} {
    ::ttk::fsdialog::FileList {Filter changedir SortFiles}
    ::ttk::fsdialog::LongFileList {Create Owner}
    ::ttk::fsdialog::chooseDirectory {Create ButtonNewfolder Cancel}
    ::ttk::fsdialog::getSaveFile {Create Cancel Result}
    ::ttk::fsdialog::getOpenFile {Done FileSplit}
    ::ttk::matchbox {Create selection MapListBox UnmapListBox Escape}
  } {
    foreach metodo $metodos {
      if {$metodo ni [info class methods $classe -private]} {
        error "the file dialog package has no method $metodo in $classe"
      }
    }
  }
  foreach comando {::ttk::fsdialog::subdirs ::tk::PlaceWindow} {
    if {[info commands $comando] eq ""} {
      error "the file dialog package has no command $comando"
    }
  }
  # The detailed list is a themed tree view, dark like the rest; the short
  # one is Tk's icon list, which is always white.
  ttk::fsdialog preferences details 1

  # A filter holds several patterns (the upper-case forms, several
  # extensions), which the file list matched as one pattern: it showed no
  # file. It lists the files that any of them matches.
  oo::class create ::vorelian::FiltroDePadroes {
    method Filter {} {
      my variable options
      set padroes $options(-filter)
      if {$padroes eq "*" || [catch {llength $padroes}]} { return [next] }
      set options(-filter) *
      try { set itens [next] } finally { set options(-filter) $padroes }
      lmap item $itens {
        if {[lindex $item 6] eq "file"} {
          set nome [lindex $item 0]
          set casa 0
          foreach padrao $padroes {
            if {[string match $padrao $nome]} { set casa 1; break }
          }
          if {!$casa} continue
        }
        set item
      }
    }
  }
  oo::define ::ttk::fsdialog::FileList mixin ::vorelian::FiltroDePadroes

  # Tcl reads a file name that is not UTF-8 as Latin-1, and the text it
  # gets names no file: the list left such files out, and the open chooser
  # would find one chosen missing. They are listed under the name the
  # program shows for them, with their details, from
  # ::vorelian::arquivos_fora_do_utf8 (its records are the list's own, with
  # the owner's and the group's names after them), and the open chooser
  # takes them; the program turns the path back into the file's own.
  oo::class create ::vorelian::NomesForaDoUtf8 {
    method changedir {dir} {
      next $dir
      my variable cwd files
      set fora [::vorelian::arquivos_fora_do_utf8 $cwd]
      if {[llength $fora]} {
        lappend files {*}$fora
        my SortFiles
      }
    }
  }
  oo::define ::ttk::fsdialog::FileList mixin -append ::vorelian::NomesForaDoUtf8
  # The owner's and the group's names come with those records: the list
  # asks the file itself for them, which Tcl cannot name.
  oo::class create ::vorelian::DonoForaDoUtf8 {
    method Owner {file uid gid} {
      my variable owner group files
      if {![dict exists $owner $uid] || ![dict exists $group $gid]} {
        set registro [lsearch -inline -exact -index 0 $files $file]
        if {[llength $registro] > 8} {
          dict set owner $uid [lindex $registro 8]
          dict set group $gid [lindex $registro 9]
        }
      }
      next $file $uid $gid
    }
  }
  oo::define ::ttk::fsdialog::LongFileList mixin -append ::vorelian::DonoForaDoUtf8
  oo::class create ::vorelian::AbreNomesForaDoUtf8 {
    method Done {} {
      my variable w dir text options
      if {$text eq ""} { return [next] }
      set nomes [expr {$options(-multiple) ? [my FileSplit $text] : [list $text]}]
      set caminhos [lmap nome $nomes {file normalize [joinfile $dir $nome]}]
      set mostrados [::vorelian::mostrados_fora_do_utf8 $caminhos]
      if {![llength $mostrados]} { return [next] }
      if {!$options(-multiple)} { return [my Result [lindex $caminhos 0]] }
      set faltam {}
      set lista [lmap caminho $caminhos {
        if {$caminho ni $mostrados && ![file exists $caminho]} {
          lappend faltam [mc {File "%s" does not exist.} [file nativename $caminho]]
          continue
        }
        set caminho
      }]
      if {[llength $faltam]} {
        protect $w {
          tk_messageBox -type ok -icon warning -parent $w -message [join $faltam \n]
        }
      }
      my Result $lista 1
    }
  }
  oo::define ::ttk::fsdialog::getOpenFile mixin -append ::vorelian::AbreNomesForaDoUtf8
  # A folder's name in the name box, sent with Return or Open, opens that
  # folder, as the path box does: the chooser of several files returned it
  # as a file chosen.
  oo::class create ::vorelian::NomeDePastaAbre {
    method Done {} {
      my variable w dir text options
      set nomes [expr {$options(-multiple) ? [my FileSplit $text] : [list $text]}]
      if {[llength $nomes] == 1} {
        set pasta [file normalize [joinfile $dir [lindex $nomes 0]]]
        if {[file isdirectory $pasta]} {
          my ChangeDir $pasta
          $w.fnent set ""
          return
        }
      }
      next
    }
  }
  oo::define ::ttk::fsdialog::getOpenFile mixin -append ::vorelian::NomeDePastaAbre

  # A folder beside the path may vanish between the folder tree's listing
  # and its look inside it (temporary folders come and go): it then has no
  # subfolders to show, where the chooser used to fail.
  rename ::ttk::fsdialog::subdirs ::vorelian::subpastas_do_pacote
  proc ::ttk::fsdialog::subdirs {pasta} {
    if {[catch {::vorelian::subpastas_do_pacote $pasta} tem]} { return 0 }
    return $tem
  }

  # A dialog window built over another is borderless when that one is (a
  # window manager keeps the windows it manages under a borderless one,
  # where a message box would hold the grab unseen) and raised whenever it
  # maps. Every window of the toolkit's own dialogs gets it: the message
  # boxes (placed through ::tk::PlaceWindow, also those a chooser opens) and
  # a chooser's new-folder window; and the choosers themselves (below).
  proc ::vorelian::como_a_dona {w} {
    if {[wm overrideredirect [winfo toplevel [winfo parent $w]]]} {
      wm overrideredirect $w 1
    }
    bind $w <Map> {+if {"%W" eq [winfo toplevel %W]} {raise %W}}
  }
  rename ::tk::PlaceWindow ::vorelian::colocar_janela_do_tk
  proc ::tk::PlaceWindow {w args} {
    ::vorelian::como_a_dona $w
    ::vorelian::colocar_janela_do_tk $w {*}$args
  }
  # The new-folder window goes through it too, centred over the chooser: a
  # borderless window has no window manager to place it.
  # Its grab goes with it, and comes back to the chooser.
  oo::class create ::vorelian::NovaPastaComoADona {
    method ButtonNewfolder {} {
      next
      my variable w
      ::tk::PlaceWindow $w.new widget $w
      bind $w.new <Destroy> [list ::vorelian::grab_de_volta $w.new %W $w]
    }
  }
  proc ::vorelian::grab_de_volta {janela destruida escolhedor} {
    if {$destruida eq $janela && [winfo exists $escolhedor]} {
      grab set $escolhedor
      focus [focus -lastfor $escolhedor]
    }
  }
  oo::define ::ttk::fsdialog::chooseDirectory mixin -append ::vorelian::NovaPastaComoADona

  # A double click on a file opened it inside the tree's own binding: the
  # chooser was destroyed there, and the tree's class binding then ran on a
  # widget gone; and a quick double click came before the first click's
  # selection had reached the name box, and opened nothing. It opens once
  # the events before it are handled.
  oo::class create ::vorelian::CliqueDuploQueFecha {
    method Create {} {
      next
      my variable tv
      bind $tv <Double-1> [list after idle [list ::vorelian::se_existe $tv [bind $tv <Double-1>]]]
    }
  }
  proc ::vorelian::se_existe {w script} {
    if {[winfo exists $w]} { uplevel #0 $script }
  }
  oo::define ::ttk::fsdialog::LongFileList mixin -append ::vorelian::CliqueDuploQueFecha

  # The path and name boxes: select-all (Ctrl+/) called their selection
  # from a binding, where it asked for a caller that does not exist. Their
  # completion list took a global grab of its own, in place of the
  # chooser's (so the click that closed it was lost and, once released, no
  # grab was left: windows beneath took clicks), and was placed off the
  # screen when there was no room below the box. It now opens on the
  # screen over the chooser, under the chooser's grab, and a press
  # anywhere else in the chooser closes it and goes on to what it pressed.
  # Escape closing the list goes no further.
  oo::class create ::vorelian::CaixaDeCaminho {
    method selection {args} {
      if {[info level] > 1 && [lindex [info level -1] 0] eq "SelectEntry"} return
      theWidget selection {*}$args
    }
    method Create {} {
      next
      my variable w listbox
      bind [winfo toplevel $w] <ButtonPress> +[list [namespace which my] FecharListaFora %W]
      # Its list is white, whatever the theme.
      set campo [ttk::style lookup . -fieldbackground]
      $listbox configure -background $campo
      $listbox.lb configure -background $campo -foreground [ttk::style lookup . -foreground] \
        -selectbackground [ttk::style lookup . -selectbackground] \
        -selectforeground [ttk::style lookup . -selectforeground]
    }
    method MapListBox {} {
      my variable w listbox
      set grab [grab current $w]
      next
      grab release $w
      if {$grab ne "" && [winfo exists $grab]} { grab set $grab }
      update idletasks
      set altura [winfo reqheight $listbox]
      set y [expr {[winfo rooty $w] + [winfo height $w] - 4}]
      if {$y + $altura > [winfo screenheight $w]} {
        set y [expr {max(0, [winfo rooty $w] - $altura + 4)}]
      }
      wm geometry $listbox [format {%+d%+d} [expr {[winfo rootx $w] + 5}] $y]
      raise $listbox
    }
    method FecharListaFora {alvo} {
      my variable w listbox
      if {[winfo exists $listbox] && [winfo ismapped $listbox] && $alvo ne $w} {
        my UnmapListBox
      }
    }
    method Escape {} {
      my variable listbox
      set aberta [winfo ismapped $listbox]
      next
      if {$aberta} { return -code break }
    }
  }
  oo::define ::ttk::matchbox mixin ::vorelian::CaixaDeCaminho

  # Escape cancels a chooser.
  oo::class create ::vorelian::EscolhedorComEscape {
    method Create {args} {
      next {*}$args
      my variable w
      bind $w <Escape> [list [namespace which my] Cancel]
    }
  }
  foreach classe {chooseDirectory getSaveFile} {
    oo::define ::ttk::fsdialog::$classe mixin -append ::vorelian::EscolhedorComEscape
  }
  # Where the keys go when the chooser `w` maps: where they last were in
  # it, else its file name or path box (the toplevel itself takes none).
  proc ::vorelian::foco_do_escolhedor {w} {
    set foco [focus -lastfor $w]
    if {$foco ne $w} { return $foco }
    foreach caixa [list $w.fnent $w.toolbar.dir] {
      if {[winfo exists $caixa]} { return $caixa }
    }
    return $w
  }
)tcl";

CoresDialogos& cores_atuais() {
  static auto* c = new CoresDialogos;
  return *c;
}

bool carregados() {
  return !chamar("info", "commands", "::ttk::fsdialog::tk_chooseDirectory").texto().empty();
}

void aplicar_cores() {
  const CoresDialogos& c = cores_atuais();
  chamar("::vorelian::colorir",
         Obj::lista({"fundo", c.fundo, "campo", c.campo, "texto", c.texto, "texto_apagado",
                     c.texto_apagado, "selecao", c.selecao, "texto_selecao", c.texto_selecao,
                     "borda", c.borda, "claro", c.claro, "ativo", c.ativo, "pressionado",
                     c.pressionado}));
}

// The choosers' texts in the current language; empty until it is set.
TextosEscolhedor& textos_escolhedor() {
  static auto* t = new TextosEscolhedor;
  return *t;
}

// Over the chooser's own catalogue, which is read when the chooser loads.
void aplicar_textos_escolhedor() {
  const Obj localidade = chamar("::msgcat::mclocale");
  for (const auto& [original, traduzido] : textos_escolhedor()) {
    chamar("namespace", "eval", "::ttk::fsdialog",
           Obj::lista({"::msgcat::mcset", localidade, original, traduzido}));
  }
}

// The names of a file's owner and group, or their numbers where the system
// has no name for them.
std::pair<std::string, std::string> dono_e_grupo(uid_t uid, gid_t gid) {
  std::pair<std::string, std::string> nomes{std::to_string(uid), std::to_string(gid)};
  std::vector<char> memoria(16384);
  passwd usuario{};
  passwd* achado_usuario = nullptr;
  if (getpwuid_r(uid, &usuario, memoria.data(), memoria.size(), &achado_usuario) == 0 &&
      achado_usuario) {
    nomes.first = achado_usuario->pw_name;
  }
  group grupo{};
  group* achado_grupo = nullptr;
  if (getgrgid_r(gid, &grupo, memoria.data(), memoria.size(), &achado_grupo) == 0 && achado_grupo) {
    nomes.second = achado_grupo->gr_name;
  }
  return nomes;
}

// The file list's record of `a` (name, size, time, mode, owner's and group's
// numbers, kind, kind as shown), then the owner's and group's names.
Obj registro_da_lista(const ArquivoForaDoUtf8& a) {
  const auto [dono, grupo] = dono_e_grupo(a.dono, a.grupo);
  const char* tipo = a.mostrado.starts_with('.') ? "hidden" : "file";
  return Obj::lista({a.mostrado, static_cast<int64_t>(a.tamanho), a.modificado,
                     static_cast<int64_t>(a.modo), static_cast<int64_t>(a.dono),
                     static_cast<int64_t>(a.grupo), "file", tipo, dono, grupo});
}

// The commands that the patches call for names Tcl cannot read: the records
// of a folder's files of such names, and which of some paths are shown
// names of one.
void registrar_nomes_fora_do_utf8() {
  const Vida dona = raiz().vida();
  chamar("interp", "alias", "", "::vorelian::arquivos_fora_do_utf8", "",
         comando_args(dona, [](const std::vector<Obj>& a) {
           std::vector<Obj> registros;
           if (a.size() == 1) {
             for (const ArquivoForaDoUtf8& f : arquivos_fora_do_utf8(a[0].texto()))
               registros.push_back(registro_da_lista(f));
           }
           return Obj::lista(registros);
         }));
  chamar("interp", "alias", "", "::vorelian::mostrados_fora_do_utf8", "",
         comando_args(dona, [](const std::vector<Obj>& a) {
           std::vector<Obj> mostrados;
           if (a.size() == 1) {
             for (const Obj& caminho : a[0].itens()) {
               if (caminho_do_mostrado(caminho.texto()) != caminho.texto()) mostrados.push_back(caminho);
             }
           }
           return Obj::lista(mostrados);
         }));
}

void preparar() {
  // Its namespace may hold our texts already: the command tells it is loaded.
  if (carregados()) return;
  registrar_nomes_fora_do_utf8();
  Tcl_Interp* interp = interp_da_interface();
  if (Tcl_Eval(interp, kTemaEscuro) != TCL_OK) {
    throw ErroTcl("file dialogs unavailable: " + Obj::de(Tcl_GetObjResult(interp)).texto());
  }
  aplicar_cores();
  aplicar_textos_escolhedor();
}

Obj tipos_tk(const std::vector<TipoArquivo>& tipos) {
  std::vector<Obj> lista;
  for (const TipoArquivo& t : tipos) {
    std::vector<Obj> padroes;
    for (const std::string& p : padroes_x11(t.padroes)) padroes.emplace_back(p);
    lista.push_back(Obj::lista({t.rotulo, Obj::lista(padroes)}));
  }
  return Obj::lista(lista);
}

// The window a dialog belongs to (see above).
Widget dona_de(const Widget& pai) {
  if (!pai.vazio()) return pai;
  const std::string grab = grab_current();
  return grab.empty() ? raiz() : Widget(grab);
}

// Gives the grab and the keyboard focus back, when a dialog's call returns,
// to the windows that held them when it began.
class DevolverEntrada {
 public:
  DevolverEntrada() : grab_(grab_current()), foco_(chamar("focus").texto()) {}
  ~DevolverEntrada() {
    try {
      if (!grab_.vazio() && grab_.exists()) grab_set(grab_);
      if (!foco_.vazio() && foco_.exists()) focus_force(foco_);
    } catch (const std::exception&) {
      // The program is closing: nothing is left to give the input to.
    }
  }
  DevolverEntrada(const DevolverEntrada&) = delete;
  DevolverEntrada& operator=(const DevolverEntrada&) = delete;

 private:
  Widget grab_, foco_;  // empty: none
};

// `pasta` or its nearest ancestor that exists: a chooser given a folder that
// does not exist yet (a default folder before its first use) shows an error.
// Empty when none does.
std::string pasta_existente(const std::string& pasta) {
  std::error_code erro;
  for (std::filesystem::path p = pasta; !p.empty(); p = p.parent_path()) {
    if (std::filesystem::is_directory(p, erro)) return p.string();
    if (p == p.parent_path()) break;
  }
  return {};
}

// The toplevel the call below will build under `pai`, named `filho`.
Widget dialogo_de(const Widget& pai, const char* filho) {
  return Widget((pai.caminho() == "." ? "" : pai.caminho()) + "." + filho);
}

// Prepares the chooser `dlg` of `pai`, built by the call about to be made;
// it runs at the call's first idle moment, before the chooser is mapped.
// The message box needs none of it: the toolkit places it, grabs and gives
// its default button the focus itself (a focus forced at its map would
// cancel that).
void sobre_a_dona(const Widget& pai, const Widget& dlg) {
  after_idle(pai.vida(), [pai, dlg] {
    if (!dlg.exists()) return;
    chamar("::vorelian::como_a_dona", dlg);
    const Widget dona(chamar("winfo", "toplevel", pai).texto());
    bind(dlg, "<Map>", [dlg, dona](const Evento& e) {
      if (e.widget != dlg.caminho()) return;  // a toplevel also sees its children's
      // The choosers take no grab of their own.
      grab_set(dlg);
      chamar("focus", "-force", chamar("::vorelian::foco_do_escolhedor", dlg));
      // Its size is known once it is mapped; Tk keeps the old position when
      // asked to move a window it is mapping, so the move waits for idle.
      after_idle(dlg.vida(), [dlg, dona] {
        if (!dona.exists()) return;
        wm_geometry(dlg, posicao_sobre(dona, winfo_width(dlg), winfo_height(dlg)));
      });
    });
  });
}

// Runs the file chooser `comando` for `p`, with the arguments the choosers
// share followed by `proprios`; its result.
Obj escolher_arquivo(const char* comando, const PedidoArquivo& p, std::vector<Obj> proprios) {
  preparar();
  const DevolverEntrada devolver;
  const Widget pai = dona_de(p.pai);
  sobre_a_dona(pai, dialogo_de(pai, "__ttk_filedialog"));
  std::vector<Obj> a = {comando, "-title", p.titulo, "-parent", pai};
  if (!p.tipos.empty()) {
    a.insert(a.end(), {"-filetypes", tipos_tk(p.tipos)});
  }
  const std::string inicial = pasta_existente(p.pasta_inicial);
  if (!inicial.empty()) a.insert(a.end(), {"-initialdir", inicial});
  a.insert(a.end(), proprios.begin(), proprios.end());
  return chamar_vetor(a);
}

const char* nome_icone(Icone i) {
  switch (i) {
    case Icone::aviso:
      return "warning";
    case Icone::erro:
      return "error";
    case Icone::pergunta:
      return "question";
    case Icone::info:
      break;
  }
  return "info";
}

// Tk's name of a message box's button.
const char* nome_resposta(Resposta r) {
  switch (r) {
    case Resposta::cancelar:
      return "cancel";
    case Resposta::sim:
      return "yes";
    case Resposta::nao:
      return "no";
    case Resposta::repetir:
      return "retry";
    case Resposta::ok:
      break;
  }
  return "ok";
}

const char* nome_botoes(Botoes b) {
  switch (b) {
    case Botoes::ok_cancelar:
      return "okcancel";
    case Botoes::sim_nao:
      return "yesno";
    case Botoes::sim_nao_cancelar:
      return "yesnocancel";
    case Botoes::repetir_cancelar:
      return "retrycancel";
    case Botoes::ok:
      break;
  }
  return "ok";
}

}  // namespace

void cores_dialogos(CoresDialogos cores) {
  cores_atuais() = std::move(cores);
  if (carregados()) aplicar_cores();
}

void idioma_dialogos(std::string_view idioma, TextosEscolhedor textos) {
  // The program's Portuguese is Brazil's; Tk's "pt" catalogue is found from it.
  const std::string localidade = idioma == "pt" ? "pt_br" : std::string(idioma);
  chamar("package", "require", "msgcat");
  chamar("::msgcat::mclocale", localidade);
  textos_escolhedor() = std::move(textos);
  aplicar_textos_escolhedor();
}

std::vector<std::string> DialogosTk::abrir_arquivos(const PedidoArquivo& pedido) {
  std::vector<std::string> caminhos;
  for (const Obj& o :
       escolher_arquivo("ttk::fsdialog::tk_getOpenFile", pedido, {"-multiple", true}).itens()) {
    caminhos.push_back(caminho_do_mostrado(o.texto()));
  }
  return caminhos;
}

std::string DialogosTk::abrir_arquivo(const PedidoArquivo& pedido) {
  return caminho_do_mostrado(escolher_arquivo("ttk::fsdialog::tk_getOpenFile", pedido, {}).texto());
}

std::string DialogosTk::salvar_arquivo(const PedidoArquivo& pedido) {
  std::vector<Obj> proprios;
  if (!pedido.nome_inicial.empty())
    proprios.insert(proprios.end(), {"-initialfile", pedido.nome_inicial});
  if (!pedido.extensao_padrao.empty()) {
    proprios.insert(proprios.end(), {"-defaultextension", pedido.extensao_padrao});
  }
  return escolher_arquivo("ttk::fsdialog::tk_getSaveFile", pedido, std::move(proprios)).texto();
}

namespace {

// The folder chooser's OK button takes the folder shown in the list, not the
// one typed in its folder box; made to take a typed folder first, as Return
// in the box does. A typed name that is no folder is left to the box, which
// says so, and the chooser stays open.
void ok_le_a_caixa(const Widget& dlg) {
  const Widget ok(dlg.caminho() + ".buttonbar.ok");
  const Widget caixa(dlg.caminho() + ".toolbar.dir");
  if (!ok.exists() || !caixa.exists()) return;
  const Obj concluir = ok.cget("-command");
  ok("configure", "-command", comando(ok, [caixa, concluir] {
       const std::string digitada = caixa("get").texto();
       if (!digitada.empty()) {
         const Obj pasta = chamar("file", "normalize", digitada);
         chamar("event", "generate", caixa, "<<MatchSelected>>");
         if (!chamar("file", "isdirectory", pasta).booleano()) return;
       }
       chamar("uplevel", "#0", concluir);
     }));
}

}  // namespace

std::string DialogosTk::escolher_pasta(const PedidoPasta& pedido) {
  preparar();
  const DevolverEntrada devolver;
  const Widget pai = dona_de(pedido.pai);
  const Widget dlg = dialogo_de(pai, "__ttk_dirdialog");
  sobre_a_dona(pai, dlg);
  // Once it is built (the first idle moment of its own loop): the chooser
  // ignores -title and -initialdir (it opens on the working directory), so
  // it is given its title, and its folder box the folder, as if typed.
  after_idle(pai, [dlg, titulo = pedido.titulo, pasta = pasta_existente(pedido.pasta_inicial)] {
    if (!dlg.exists()) return;
    chamar("wm", "title", dlg, titulo);
    ok_le_a_caixa(dlg);
    const Widget caixa(dlg.caminho() + ".toolbar.dir");
    if (pasta.empty() || !caixa.exists()) return;
    caixa("set", pasta);
    chamar("event", "generate", caixa, "<<MatchSelected>>");
  });
  return chamar("ttk::fsdialog::tk_chooseDirectory", "-title", pedido.titulo, "-parent", pai)
      .texto();
}

Resposta DialogosTk::mensagem(const PedidoMensagem& pedido) {
  preparar();
  const DevolverEntrada devolver;
  const Widget pai = dona_de(pedido.pai);
  // Tk places its message box over the owner itself (made borderless like
  // it on the way, see ::vorelian::como_a_dona).
  std::vector<Obj> a = {"tk_messageBox", "-title", pedido.titulo, "-message", pedido.mensagem,
                        "-icon", nome_icone(pedido.icone), "-type", nome_botoes(pedido.botoes),
                        "-parent", pai};
  if (pedido.padrao) a.insert(a.end(), {"-default", nome_resposta(*pedido.padrao)});
  std::string r = chamar_vetor(a).texto();
  if (r == "ok") return Resposta::ok;
  if (r == "yes") return Resposta::sim;
  if (r == "no") return Resposta::nao;
  if (r == "retry") return Resposta::repetir;
  return Resposta::cancelar;
}

}  // namespace vorelian::tk
