// varidazir-cli: the headless companion of the viewer.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comandos.h"

namespace {

// One entry per command; a new command adds its entry here and its own file.
const Comando kComandos[] = {
    {"info", "[--json] NIVEL.tr4",
     "Lo que guarda el nivel: campos del contenedor, cuentas de secciones, páginas,\n"
     "meshes, los movibles y estáticos que los usan, las salas y los objetos colocados.\n"
     "  --json          un solo objeto JSON en vez de texto\n",
     ComandoInfo},
    {"render",
     "NIVEL.tr4 (--mesh N | --moveable ID [--anim K] [--frame F] | --static ID | --room N | "
     "--level [--flipped]) --out IMAGEN.png "
     "[--size AxB] [--yaw R] [--pitch R] [--scale S] [--pan X Y] [--fit] [--16bit] [--wireframe] "
     "[--materials] [--background RRGGBB]",
     "Dibuja un cuadro del mesh N como lo dibuja el visor, o un objeto entero (el primer\n"
     "movible o estático con ese ID, en su pose de reposo), una sala o el nivel entero,\n"
     "y lo guarda en PNG.\n"
     "  --mesh N        el mesh N de la lista\n"
     "  --moveable ID   el movible ID, sus piezas colocadas por su árbol\n"
     "  --anim K        el movible en su animación K (desde 0), no en reposo\n"
     "  --frame F       en el cuadro F de esa animación, desde su primero (0)\n"
     "  --static ID     el estático ID\n"
     "  --room N        la sala N (desde 0) con su luz, en su propio espacio\n"
     "  --level         el nivel entero: salas con su luz, estáticos colocados e ítems,\n"
     "                  con el centro de todas las salas en el origen\n"
     "  --flipped       con --level, cada sala que tiene alterna cambiada por ella\n"
     "  --size AxB      tamaño de la imagen (321x385)\n"
     "  --yaw R         giro en radianes alrededor del eje vertical (0)\n"
     "  --pitch R       inclinación en radianes (0)\n"
     "  --scale S       escala (6)\n"
     "  --pan X Y       desplazamiento en unidades del nivel (0 0)\n"
     "  --fit           encuadra el mesh o el objeto como la tecla F del visor; con\n"
     "                  --anim, todos los cuadros de esa animación\n"
     "  --16bit         usa las páginas de 16 bits\n"
     "  --wireframe     solo las aristas, sin textura\n"
     "  --materials     materiales del juego: recortes, brillo aditivo, doble cara\n"
     "  --background RRGGBB  color de fondo en hexadecimal (FF00FF, magenta)\n",
     ComandoRender},
    {"export",
     "NIVEL.tr4 (--mesh N | --moveable ID [--anim K] [--frame F] [--rest] | --static ID | "
     "--room N | --level [--flipped]) --out ARCHIVO.glb|.gltf|.obj [--pages whole] [--scale S] "
     "[--lit] | NIVEL.tr4 --all --out CARPETA [--rest] [--lit]",
     "Escribe un mesh, un movible (en la pose de reposo, con sus animaciones), un estático,\n"
     "una sala o el nivel entero en glTF 2.0 u OBJ, con un atlas de las zonas de textura que\n"
     "usan sus caras. Deja fuera los triángulos de área cero (esquinas que coinciden o en\n"
     "línea) y dice cuántos tras los archivos escritos.\n"
     "  --mesh N        el mesh N de la lista\n"
     "  --moveable ID   el movible con ese identificador de objeto; en glTF, una\n"
     "                  animación por cada una de las suyas (\"K · estado S\")\n"
     "  --anim K        solo su animación K (desde 0), y las piezas en su cuadro F\n"
     "  --frame F       las piezas en el cuadro F (0) de la animación K (0); así sale el OBJ\n"
     "  --rest          sin animaciones\n"
     "  --static ID     el estático con ese identificador de objeto\n"
     "  --room N        la sala N: sus caras con la luz de sus vértices (COLOR_0), en un\n"
     "                  nodo room-N colocado en (x, 0, z) de la sala\n"
     "  --level         el nivel en el mundo: cada sala que no es alterna de otra, cada\n"
     "                  estático colocado (static-ID-NOMBRE) y cada objeto colocado\n"
     "                  (item-K-NOMBRE) en reposo, girados en su sitio\n"
     "  --flipped       con --level, cada sala con alterna cambiada por ella\n"
     "  --out ARCHIVO   el formato sale de la extensión; los archivos de al lado\n"
     "                  llevan el mismo nombre:\n"
     "                    .glb   un solo archivo, todo dentro\n"
     "                    .gltf  y además NOMBRE.bin y NOMBRE.png\n"
     "                    .obj   y además NOMBRE.mtl y NOMBRE.png\n"
     "                  los que ya existan se reemplazan sin preguntar\n"
     "  --pages whole   páginas enteras en el atlas en vez de solo las zonas usadas\n"
     "  --scale S       unidades de glTF por unidad del nivel (1/1024)\n"
     "  --lit           materiales con luz (la misma textura) en vez de sin luz como el juego\n"
     "  --all           un .glb por cada movible (con sus animaciones) y estático en CARPETA\n"
     "                  (moveable-ID-NOMBRE.glb, static-ID-NOMBRE.glb); la crea si no existe,\n"
     "                  y se detiene en el primer archivo que no se puede escribir\n",
     ComandoExport},
    {"sheet", "NIVEL.tr4 --out HOJA.png [--columns N] [--tile PX]",
     "Dibuja todos los meshes, cada uno encuadrado en su casilla con su índice debajo.\n"
     "  --columns N     casillas por fila (16)\n"
     "  --tile PX       lado de cada casilla en píxeles, de 16 a 1024 (128)\n",
     ComandoSheet},
    {"save", "NIVEL.tr4 --out NIVEL2.tr4",
     "Lee el nivel y lo escribe de nuevo en NIVEL2.tr4: la cabecera, los cuatro bloques\n"
     "comprimidos otra vez, los datos del nivel con cada cuenta y tamaño calculados de lo\n"
     "que contienen, las muestras y el pie de herramientas posteriores tal cual. Leído, da\n"
     "lo mismo que el original. Se escribe en un archivo temporal al lado, volcado al disco\n"
     "y renombrado sobre NIVEL2.tr4 (un enlace se sigue, los permisos se conservan): ante\n"
     "cualquier fallo NIVEL2.tr4 queda como estaba. Un nivel que se leyó con una advertencia\n"
     "(cola de los datos fuera, bloque de muestras cortado) no se escribe: se perdería algo.\n"
     "  --out NIVEL2.tr4  el nivel escrito; puede ser el mismo archivo que NIVEL.tr4\n",
     ComandoSave},
};

// Both the long and the short form count as a request for help.
bool PideAyuda(const char* x) { return std::strcmp(x, "--help") == 0 || std::strcmp(x, "-h") == 0; }

// One usage line: the program name, the command name and its argument synopsis.
void UsoDe(std::FILE* f, const Comando& c) {
  std::fprintf(f, "uso: varidazir-cli %s %s\n", c.nombre, c.uso);
}

// The usage lines alone, on stderr, for a command line not understood.
int Uso() {
  // Every command's usage line, in table order, on stderr, and then the failure code for main to
  // return.
  for (const Comando& c : kComandos) UsoDe(stderr, c);
  std::fprintf(stderr, "varidazir-cli --help muestra la ayuda de cada comando\n");
  return kSalidaFallo;
}

// The usage line, then a blank line and the command's help text, all on stdout.
void AyudaDe(const Comando& c) {
  UsoDe(stdout, c);
  std::printf("\n%s", c.ayuda);
}

// Full help on stdout: the general usage, then each command's usage and help separated by blank
// lines, then the exit codes.
int Ayuda() {
  std::printf(
      "varidazir-cli: el compañero sin pantalla del visor VARIDAZIR.\n"
      "uso: varidazir-cli COMANDO ARGUMENTOS...\n"
      "     varidazir-cli COMANDO --help     la ayuda de ese comando\n"
      "     varidazir-cli --help | --version\n");
  for (const Comando& c : kComandos) {
    std::printf("\n");
    AyudaDe(c);
  }
  std::printf(
      "\nSalida: 0 bien; 2 argumentos no válidos, un nivel que no se puede leer o un\n"
      "archivo que no se puede escribir (una línea en stderr con el motivo).\n");
  return kSalidaBien;
}

// Linear lookup by exact, case-sensitive name; nullptr for any name not in the table.
const Comando* Buscar(const char* nombre) {
  for (const Comando& c : kComandos)
    if (std::strcmp(nombre, c.nombre) == 0) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit then fails with EFBIG and is reported,
  // instead of the signal ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // With no command at all, the usage lines and a failure exit.
  if (argc < 2) return Uso();
  const char* primero = argv[1];
  // --version is recognised only as the first argument.
  if (std::strcmp(primero, "--version") == 0) {
    std::printf("varidazir-cli %s\n", VARIDAZIR_VERSION);
    return kSalidaBien;
  }
  // "--help", "-h" and "help" in first place all ask for help.
  const bool ayuda = PideAyuda(primero) || std::strcmp(primero, "help") == 0;
  // "help COMMAND" is that command's help.
  if (ayuda && argc < 3) return Ayuda();
  // With help asked first, the second argument names the command, so "help render" and "--help
  // render" both show render's help; an unknown name there is still an error.
  const char* nombre = ayuda ? argv[2] : primero;
  const Comando* c = Buscar(nombre);
  if (c == nullptr) {
    std::fprintf(stderr, "varidazir-cli: comando desconocido: %s\n", nombre);
    return Uso();
  }
  if (ayuda) {
    AyudaDe(*c);
    return kSalidaBien;
  }
  // --help or -h anywhere after the command wins over running it, even in a value position:
  // "render --out --help" shows help instead of writing a file named --help.
  for (int i = 2; i < argc; ++i)
    if (PideAyuda(argv[i])) {
      AyudaDe(*c);
      return kSalidaBien;
    }
  // The arguments after the command name are copied into strings; the command's return value
  // becomes the exit code.
  return c->ejecutar(std::vector<std::string>(argv + 2, argv + argc));
}
