// The Export menu around its files: what it asks before replacing, when its
// items can be used, the names and folders it suggests, and what the
// information line says it wrote.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include "PruebaVentana.h"
#include "viewer/DialogosQt.h"

namespace {

// Three meshes: LARA_SKIN (8) is made of meshes 0 and 1, mesh 2 is nobody's.
escritor::Nivel NivelConLara() {
  escritor::Nivel n = NivelConCentros({{0, 0, 0}, {5, 5, 5}, {9, 9, 9}});
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(n.meshes, &inicios);
  n.punterosMesh = escritor::SeccionPunteros({inicios[0], inicios[1], inicios[2]});
  n.movibles = escritor::SeccionMovibles({{8, 2, 0, 0, 0, 0xFFFF}});
  n.arbolesMesh = escritor::SeccionArboles({{0, 100, 0, 0}});
  return n;
}

QByteArray Bytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Escribir(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

void Elegir(Ventana& t, int mesh) {
  t.form->ListBox1->setCurrentRow(mesh);
  t.form->ListBox1Click(t.form->ListBox1);
}

}  // namespace

// Each export is built before anything is written: files already there are
// listed in one question, and "No" leaves every file as it was.
TEST_F(Ventana, AnExportOverExistingFilesAsksOnceAndNoWritesNothing) {
  Crear();
  const QString nivel = QString::fromStdString(niveles.Guardar("lara.tr4", NivelConLara()));
  Abrir(nivel.toStdString());
  Elegir(*this, 1);
  const QString carpeta = QFileInfo(nivel).absolutePath() + "/salida";
  QDir().mkpath(carpeta);

  struct Caso {
    QAction* accion;
    QString elegido;
    QStringList escribe;     // every file the request writes
    QStringList existentes;  // those already there before it
  };
  const Caso casos[] = {
      {form->ExportMesh1, "mine.obj", {"mine.obj", "mine.mtl", "mine.png"}, {"mine.png"}},
      {form->ExportMesh1, "m.gltf", {"m.gltf", "m.bin", "m.png"}, {"m.gltf", "m.bin"}},
      {form->ExportObject1, "o.glb", {"o.glb"}, {"o.glb"}},
      {form->SavePicture1, "p.png", {"p.png"}, {"p.png"}},
      {form->ExportMesh1, "nuevo.glb", {"nuevo.glb"}, {}},
  };
  const QByteArray viejo("lo que ya estaba");
  for (const Caso& c : casos) {
    const std::string nombre = c.elegido.toStdString();
    for (const QString& e : c.existentes) Escribir(carpeta + "/" + e, viejo);
    dialogos.archivoGuardar = carpeta + "/" + c.elegido;
    const std::size_t preguntasAntes = dialogos.preguntas.size();

    dialogos.responderSi = false;
    c.accion->trigger();
    if (c.existentes.isEmpty()) {
      // Nothing to replace: no question, and written.
      EXPECT_EQ(dialogos.preguntas.size(), preguntasAntes) << nombre;
    } else {
      ASSERT_EQ(dialogos.preguntas.size(), preguntasAntes + 1) << nombre;
      const QString pregunta = dialogos.preguntas.back().texto;
      for (const QString& f : c.escribe)
        EXPECT_EQ(pregunta.contains(carpeta + "/" + f), c.existentes.contains(f))
            << nombre << " " << f.toStdString();
      for (const QString& f : c.escribe) {
        if (c.existentes.contains(f))
          EXPECT_EQ(Bytes(carpeta + "/" + f), viejo) << nombre << " " << f.toStdString();
        else
          EXPECT_FALSE(QFile::exists(carpeta + "/" + f)) << nombre << " " << f.toStdString();
      }
      // Yes replaces them all.
      dialogos.responderSi = true;
      c.accion->trigger();
      EXPECT_EQ(dialogos.preguntas.size(), preguntasAntes + 2) << nombre;
    }
    for (const QString& f : c.escribe) {
      const QByteArray ahora = Bytes(carpeta + "/" + f);
      EXPECT_FALSE(ahora.isEmpty()) << nombre << " " << f.toStdString();
      EXPECT_NE(ahora, viejo) << nombre << " " << f.toStdString();
    }
  }
  EXPECT_EQ(dialogos.mensajes.size(), 1u) << "the depth notice only";
}

TEST_F(Ventana, ExportItemsAreEnabledWhenTheyHaveSomethingToWorkOn) {
  Crear();
  const auto estados = [this] {
    return std::array<bool, 3>{form->ExportMesh1->isEnabled(), form->ExportObject1->isEnabled(),
                               form->SavePicture1->isEnabled()};
  };
  using E = std::array<bool, 3>;
  EXPECT_EQ(estados(), (E{false, false, false})) << "no level";
  const std::string nivel = niveles.Guardar("lara.tr4", NivelConLara());
  dialogos.cancelar = true;
  form->Open1->trigger();
  EXPECT_EQ(estados(), (E{false, false, false})) << "the open dialog cancelled";
  dialogos.cancelar = false;
  Abrir(nivel);
  EXPECT_EQ(estados(), (E{false, false, true})) << "a level, nothing selected";
  Elegir(*this, 2);
  EXPECT_EQ(estados(), (E{true, false, true})) << "a mesh nobody uses";
  Elegir(*this, 1);
  EXPECT_EQ(estados(), (E{true, true, true})) << "LARA_SKIN's mesh";
  // A file that cannot be read leaves the open level, and what can be done.
  dialogos.archivo = QString::fromStdString(nivel) + ".no";
  form->Open1->trigger();
  EXPECT_EQ(estados(), (E{true, true, true}));
  form->Exit1->trigger();
  EXPECT_EQ(estados(), (E{false, false, false})) << "released";
}

TEST_F(Ventana, ExportDialogsSuggestTheLevelsNameAndStartInItsFolderThenTheLastOne) {
  Crear();
  const QString nivel = QString::fromStdString(niveles.Guardar("title-ng.tr4", NivelConLara()));
  Abrir(nivel.toStdString());
  Elegir(*this, 1);
  const QString carpetaNivel = QFileInfo(nivel).absolutePath();
  const QString otra = carpetaNivel + "/otra";
  QDir().mkpath(otra);

  dialogos.archivoGuardar = otra + "/a.glb";
  form->ExportMesh1->trigger();
  dialogos.archivoGuardar = otra + "/b.glb";
  form->ExportObject1->trigger();
  // Cancelled: the folder used stays the last one answered.
  dialogos.cancelar = true;
  form->SavePicture1->trigger();
  dialogos.cancelar = false;
  // Another level in another folder does not move it either.
  QDir().mkpath(carpetaNivel + "/niveles");
  const QString segundo = carpetaNivel + "/niveles/demo.tr4";
  ASSERT_TRUE(QFile::copy(nivel, segundo));
  Abrir(segundo.toStdString());
  Elegir(*this, 1);
  dialogos.archivoGuardar = otra + "/c.png";
  form->SavePicture1->trigger();

  EXPECT_EQ(dialogos.sugeridos,
            (std::vector<QString>{"title-ng-mesh-1.glb", "title-ng-moveable-8-LARA_SKIN.glb",
                                  "title-ng-mesh-1.png", "demo-mesh-1.png"}));
  EXPECT_EQ(dialogos.carpetas, (std::vector<QString>{carpetaNivel, otra, otra, otra}));
  EXPECT_EQ(QDir(otra).entryList(QDir::Files), (QStringList{"a.glb", "b.glb", "c.png"}));
}

TEST_F(Ventana, AfterAnExportTheInformationLineNamesWhatWasWritten) {
  Crear();
  const QString nivel = QString::fromStdString(niveles.Guardar("lara.tr4", NivelConLara()));
  Abrir(nivel.toStdString());
  Elegir(*this, 1);
  const QStringList antes = form->Label2->text().split('\n');
  ASSERT_EQ(antes.size(), 3);
  const QString carpeta = QFileInfo(nivel).absolutePath();

  const auto ultima = [this] { return form->Label2->text().split('\n').back(); };
  dialogos.archivoGuardar = carpeta + "/m.obj";
  form->ExportMesh1->trigger();
  EXPECT_EQ(form->Label2->text().split('\n').mid(0, 3), antes);
  EXPECT_TRUE(ultima().startsWith("Escrito: m.obj, m.mtl, m.png en ")) << ultima().toStdString();
  dialogos.archivoGuardar = carpeta + "/v.png";
  form->SavePicture1->trigger();
  EXPECT_TRUE(ultima().startsWith("Escrito: v.png en ")) << ultima().toStdString();
  // Declined: nothing written, the line still names the last files written.
  dialogos.responderSi = false;
  form->SavePicture1->trigger();
  EXPECT_TRUE(ultima().startsWith("Escrito: v.png en "));
  // Another mesh: the line is about it again.
  Elegir(*this, 0);
  EXPECT_EQ(form->Label2->text().split('\n').size(), 3);
  EXPECT_FALSE(ultima().startsWith("Escrito"));
}

// An export that left out triangles of zero area says how many after the
// files; a picture has none to count.
TEST_F(Ventana, TheInformationLineCountsTheTrianglesOfZeroAreaLeftOut) {
  Crear();
  escritor::Nivel n = NivelConLara();
  // Mesh 1 (LARA_SKIN's second piece) gains a triangle with a corner twice
  // and one with all three at one place.
  n.meshes[1].triangulos.push_back({{0, 0, 1}, 0, 0});
  n.meshes[1].triangulos.push_back({{2, 2, 2}, 0, 0});
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(n.meshes, &inicios);
  n.punterosMesh = escritor::SeccionPunteros({inicios[0], inicios[1], inicios[2]});
  const QString nivel = QString::fromStdString(niveles.Guardar("areas.tr4", n));
  Abrir(nivel.toStdString());
  Elegir(*this, 1);
  const QString carpeta = QFileInfo(nivel).absolutePath();
  struct Caso {
    QAction* accion;
    QString elegido;
    int degenerados;
  };
  const Caso casos[] = {{form->ExportMesh1, "m.glb", 2},
                        {form->SavePicture1, "v.png", 0},
                        {form->ExportObject1, "o.obj", 2}};
  for (const Caso& c : casos) {
    dialogos.archivoGuardar = carpeta + "/" + c.elegido;
    c.accion->trigger();
    // The count first, where a long line is not cut.
    const QString ultima = form->Label2->text().split('\n').back();
    const QString inicio =
        c.degenerados > 0
            ? QStringLiteral("Escrito sin %1 triángulos de área cero: ").arg(c.degenerados)
            : QStringLiteral("Escrito: ");
    EXPECT_TRUE(ultima.startsWith(inicio + c.elegido)) << ultima.toStdString();
  }
}

// With a warning the line has four lines already: the files written take
// the place of the mesh's users, which its tooltip still gives.
TEST_F(Ventana, WrittenFilesTakeTheUsersPlaceBesideAWarning) {
  Crear();
  escritor::Nivel n = NivelConLara();
  n.colaCruda = std::vector<std::uint8_t>{1, 2, 3};  // a tail the reader warns about
  const QString nivel = QString::fromStdString(niveles.Guardar("cola.tr4", n));
  Abrir(nivel.toStdString());
  Elegir(*this, 1);
  const QStringList antes = form->Label2->text().split('\n');
  ASSERT_EQ(antes.size(), 4) << form->Label2->text().toStdString();
  dialogos.archivoGuardar = QFileInfo(nivel).absolutePath() + "/m.glb";
  form->ExportMesh1->trigger();
  const QStringList despues = form->Label2->text().split('\n');
  ASSERT_EQ(despues.size(), 4);
  EXPECT_EQ(despues[0], antes[0]);
  EXPECT_EQ(despues[1], antes[1]);
  EXPECT_EQ(despues[2], antes[3]) << "the warning stays";
  EXPECT_TRUE(despues[3].startsWith("Escrito: m.glb"));
}

// The save dialog on screen starts in the folder asked for, at the name
// suggested, and leaves the question about replacing to the window.
TEST_F(Ventana, TheSaveDialogStartsInItsFolderAndDoesNotAskAboutReplacing) {
  QTemporaryDir carpeta;
  DialogosQt qt;
  TSaveDialog dialogo;
  dialogo.Title = "Exportar mesh";
  dialogo.Filter = "glTF (*.glb *.gltf);;OBJ (*.obj)";
  dialogo.InitialDir = carpeta.path();
  dialogo.FileName = "title-ng-mesh-1.glb";
  QString visto;
  bool pregunta = true;
  QTimer::singleShot(0, [&] {
    auto* ventana = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (ventana == nullptr) return;
    visto = ventana->directory().absolutePath();
    pregunta = !ventana->testOption(QFileDialog::DontConfirmOverwrite);
    ventana->reject();
  });
  EXPECT_FALSE(qt.Guardar(dialogo));
  EXPECT_EQ(visto, QDir(carpeta.path()).absolutePath());
  EXPECT_FALSE(pregunta);
}
