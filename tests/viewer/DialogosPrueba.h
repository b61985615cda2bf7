// The dialog seam as a test drives it: it answers the open and save dialogs
// with a chosen file (or cancels), answers questions, closes every message
// box at once, and records what was asked and shown, and when, for the test
// to check.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "viewer/Dialogos.h"

struct DialogoVisto {
  QString titulo;
  QString filtro;
  QWidget* dueno = nullptr;  // the window it was asked from; null: the main one
};

struct MensajeVisto {
  QString titulo;
  QString texto;
  TipoMensaje tipo;
  // Whatever the test wants to know about the moment the box was up
  // (filled by `alMostrar`).
  std::size_t momento = 0;
  QWidget* dueno = nullptr;
};

class DialogosPrueba : public IDialogos {
 public:
  bool Ejecutar(TOpenDialog& dialogo) override {
    dialogos.push_back({dialogo.Title, dialogo.Filter});
    if (cancelar) return false;
    dialogo.FileName = archivo;
    return true;
  }
  bool Guardar(TSaveDialog& dialogo, QWidget* dueno = nullptr) override {
    guardados.push_back({dialogo.Title, dialogo.Filter, dueno});
    sugeridos.push_back(dialogo.FileName);
    carpetas.push_back(dialogo.InitialDir);
    if (cancelar) return false;
    dialogo.FileName = archivoGuardar;
    return true;
  }
  bool Preguntar(const QString& titulo, const QString& texto, QWidget* dueno = nullptr) override {
    preguntas.push_back({titulo, texto, TipoMensaje::Aviso, alMostrar ? alMostrar() : 0, dueno});
    return responderSi;
  }
  void MostrarMensaje(const QString& titulo, const QString& texto, TipoMensaje tipo,
                      QWidget* dueno = nullptr) override {
    mensajes.push_back({titulo, texto, tipo, alMostrar ? alMostrar() : 0, dueno});
  }

  // Answers.
  QString archivo;
  QString archivoGuardar;
  bool cancelar = false;
  bool responderSi = true;
  std::function<std::size_t()> alMostrar;

  // Records.
  std::vector<DialogoVisto> dialogos;
  std::vector<DialogoVisto> guardados;
  std::vector<QString> sugeridos;
  std::vector<QString> carpetas;  // where each save dialog started
  std::vector<MensajeVisto> preguntas;
  std::vector<MensajeVisto> mensajes;
};
