#include "viewer/Argumentos.h"

ArgumentosVisor LeerArgumentos(const QStringList& argumentos) {
  ArgumentosVisor a;
  bool soloArchivos = false;
  for (const QString& x : argumentos) {
    if (!soloArchivos && (x == QLatin1String("--help") || x == QLatin1String("-h"))) {
      a.ayuda = true;
    } else if (!soloArchivos && x == QLatin1String("--version")) {
      a.version = true;
    } else if (!soloArchivos && x == QLatin1String("--")) {
      soloArchivos = true;
    } else if (!soloArchivos && x.startsWith(QLatin1Char('-')) && x.size() > 1) {
      a.error = QStringLiteral("opción no reconocida: %1").arg(x);
    } else if (a.archivo.isEmpty()) {
      a.archivo = x;
    } else {
      a.error = QStringLiteral("se abre un solo nivel a la vez: %1").arg(x);
    }
  }
  return a;
}

QString TextoAyuda() {
  return QStringLiteral(
      "Uso: varidazir [NIVEL.tr4]\n"
      "Visor de los meshes de los niveles de Tomb Raider 4.\n"
      "\n"
      "  NIVEL.tr4    abre ese nivel al empezar, como File > Open Source\n"
      "  --help       muestra esta ayuda y termina\n"
      "  --version    muestra la versión y termina\n"
      "\n"
      "En el visor: arrastre con el botón derecho para girar, con Ctrl para el zoom,\n"
      "con Mayús para desplazar; F encuadra el mesh, Inicio vuelve a la vista inicial.\n");
}
