// The viewer's command line, and the program's --help and --version.
#include <gtest/gtest.h>

#include <QProcess>

#include "viewer/Argumentos.h"

namespace {
struct CasoArgumentos {
  QStringList argumentos;
  bool ayuda, version;
  QString archivo;
  bool error;
};

const CasoArgumentos kCasos[] = {
    {{}, false, false, "", false},
    {{"nivel.tr4"}, false, false, "nivel.tr4", false},
    {{"--help"}, true, false, "", false},
    {{"-h"}, true, false, "", false},
    {{"--version"}, false, true, "", false},
    {{"--", "-raro.tr4"}, false, false, "-raro.tr4", false},
    {{"--nada"}, false, false, "", true},
    {{"a.tr4", "b.tr4"}, false, false, "a.tr4", true},
};
}  // namespace

TEST(Argumentos, EachLineReadsAsItShould) {
  for (const CasoArgumentos& c : kCasos) {
    const ArgumentosVisor a = LeerArgumentos(c.argumentos);
    const std::string caso = c.argumentos.join(' ').toStdString();
    EXPECT_EQ(a.ayuda, c.ayuda) << caso;
    EXPECT_EQ(a.version, c.version) << caso;
    EXPECT_EQ(a.archivo, c.archivo) << caso;
    EXPECT_EQ(!a.error.isEmpty(), c.error) << caso;
  }
}

TEST(Argumentos, HelpAndVersionPrintToStdoutAndExitZeroWithoutADisplay) {
  for (const char* opcion : {"--help", "--version"}) {
    QProcess visor;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove(QStringLiteral("DISPLAY"));
    entorno.remove(QStringLiteral("WAYLAND_DISPLAY"));
    visor.setProcessEnvironment(entorno);
    visor.start(QStringLiteral(VARIDAZIR_VISOR), {QString::fromLatin1(opcion)});
    ASSERT_TRUE(visor.waitForFinished(30000)) << opcion;
    EXPECT_EQ(visor.exitCode(), 0) << opcion;
    const QString salida = QString::fromLocal8Bit(visor.readAllStandardOutput());
    EXPECT_TRUE(
        salida.startsWith(std::string(opcion) == "--help" ? "Uso: varidazir" : "varidazir "))
        << opcion;
  }
}
