// The viewer's command line: `varidazir [LEVEL.tr4]`, `--help`, `--version`.
// Qt's own options (-platform, -display...) are taken out by QApplication
// before these are read.
#pragma once

#include <QString>
#include <QStringList>

struct ArgumentosVisor {
  bool ayuda = false;
  bool version = false;
  QString archivo;  // the level to open at start; empty for none
  QString error;    // why the line cannot be taken; empty when it can
};

// `argumentos` without the program's name.
ArgumentosVisor LeerArgumentos(const QStringList& argumentos);

// What --help prints.
QString TextoAyuda();
