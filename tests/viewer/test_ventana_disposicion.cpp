// The window's layout: components, captions, fonts, tab order.
#include "PruebaVentana.h"

namespace {

// ---------------------------------------------------------------- layout

struct Componente {
  const char* nombre;
  const char* padre;
  QRect geometria;
};

const Componente kComponentes[] = {
    {"Label1", "Form1Cliente", {408, 80, 54, 13}},
    {"Edit1", "Form1Cliente", {464, 80, 57, 21}},
    {"Panel1", "Form1Cliente", {296, 112, 321, 385}},
    {"ProgressBar1", "Form1Cliente", {24, 8, 265, 25}},
    {"ProgressBar2", "Form1Cliente", {624, 8, 297, 25}},
    {"GroupBox1", "Form1Cliente", {24, 48, 249, 521}},
    {"ListBox1", "GroupBox1", {8, 24, 233, 225}},
    {"ListBox2", "GroupBox1", {8, 312, 233, 193}},
    {"GroupBox2", "Form1Cliente", {640, 48, 257, 521}},
    {"ListBox4", "GroupBox2", {8, 24, 241, 225}},
    {"ListBox3", "GroupBox2", {8, 312, 241, 193}},
    {"Label2", "Form1Cliente", {296, 504, 321, 56}},
};

TEST_F(Ventana, WindowHasItsCaptionOuterSizeAndPosition) {
  Crear();
  EXPECT_EQ(form->objectName(), "Form1");
  EXPECT_EQ(Form1, form.get());
  EXPECT_EQ(form->windowTitle(), "VARIDAZIR");
  EXPECT_EQ(form->frameGeometry(), QRect(192, 110, 956, 640));
}

TEST_F(Ventana, EveryComponentHasItsNameParentAndGeometry) {
  Crear();
  form->show();
  QCoreApplication::processEvents();
  for (const Componente& c : kComponentes) {
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(c.nombre));
    ASSERT_NE(w, nullptr) << c.nombre;
    EXPECT_EQ(w->parentWidget()->objectName(), c.padre) << c.nombre;
    EXPECT_EQ(w->geometry(), c.geometria) << c.nombre;
  }
  // The client area is everything below the menu bar.
  EXPECT_EQ(form->centralWidget()->objectName(), "Form1Cliente");
  EXPECT_EQ(form->centralWidget()->y(), form->menuBar()->height());
}

TEST_F(Ventana, ComponentsShowTheirDesignedTexts) {
  Crear();
  EXPECT_EQ(form->Label1->text(), "Spin Factor");
  EXPECT_EQ(form->Edit1->text(), "0,1");
  EXPECT_EQ(form->Panel1->text(), "Panel1");
  EXPECT_EQ(form->GroupBox1->title(), "Source:");
  EXPECT_EQ(form->GroupBox2->title(), "Target:");
  for (QProgressBar* barra : {form->ProgressBar1, form->ProgressBar2}) {
    EXPECT_EQ(barra->minimum(), 0);
    EXPECT_EQ(barra->maximum(), 100);
    EXPECT_EQ(barra->value(), 0);
  }
  for (TListBox* lista : {form->ListBox1, form->ListBox2, form->ListBox3, form->ListBox4})
    EXPECT_EQ(lista->count(), 0);
}

TEST_F(Ventana, FileMenuHoldsOpenSourceSeparatorAndExit) {
  Crear();
  EXPECT_EQ(form->MainMenu1->objectName(), "MainMenu1");
  EXPECT_EQ(form->menuBar(), form->MainMenu1);
  // File first; the menus that follow it add to the design.
  ASSERT_GE(form->MainMenu1->actions().size(), 1);
  EXPECT_EQ(form->MainMenu1->actions()[0], form->File1->menuAction());
  EXPECT_EQ(form->File1->objectName(), "File1");
  EXPECT_EQ(form->File1->title(), "File");
  const QList<QAction*> acciones = form->File1->actions();
  ASSERT_EQ(acciones.size(), 3);
  EXPECT_EQ(acciones[0]->objectName(), "Open1");
  EXPECT_EQ(acciones[0]->text(), "Open Source");
  EXPECT_EQ(acciones[1]->objectName(), "N1");
  EXPECT_TRUE(acciones[1]->isSeparator());
  EXPECT_EQ(acciones[2]->objectName(), "Exit1");
  EXPECT_EQ(acciones[2]->text(), "Exit");
  EXPECT_EQ(form->OpenDialog1->objectName(), "OpenDialog1");
  EXPECT_EQ(form->OpenDialog1->parent(), form.get());
}

TEST_F(Ventana, ViewMenuFollowsFileWithFitAndResetAndFileHasTheDesktopKeys) {
  Crear();
  const QList<QAction*> menus = form->MainMenu1->actions();
  ASSERT_GE(menus.size(), 2);
  EXPECT_EQ(menus[1], form->View1->menuAction());
  EXPECT_EQ(form->View1->title(), "View");
  const QList<QAction*> acciones = form->View1->actions();
  ASSERT_GE(acciones.size(), 2);
  EXPECT_EQ(acciones[0], form->Fit1);
  EXPECT_EQ(acciones[0]->text(), "Fit");
  EXPECT_EQ(acciones[0]->shortcut(), QKeySequence(Qt::Key_F));
  EXPECT_EQ(acciones[1], form->ResetView1);
  EXPECT_EQ(acciones[1]->text(), "Reset View");
  EXPECT_EQ(form->Open1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(form->Exit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(Ventana, FontsFollowTheDesign) {
  Crear();
  struct Fuente {
    QWidget* componente;
    int pixeles;
    bool negrita;
  };
  const Fuente esperadas[] = {
      {form.get(), 11, false},     {form->Label1, 11, false},   {form->Edit1, 11, false},
      {form->GroupBox1, 13, true}, {form->GroupBox2, 13, true}, {form->ListBox1, 11, false},
      {form->ListBox2, 13, true},  {form->ListBox3, 13, true},  {form->ListBox4, 13, true},
  };
  for (const Fuente& f : esperadas) {
    const QFont fuente = f.componente->font();
    EXPECT_EQ(fuente.family(), "MS Sans Serif") << f.componente->objectName().toStdString();
    EXPECT_EQ(fuente.pixelSize(), f.pixeles) << f.componente->objectName().toStdString();
    EXPECT_EQ(fuente.bold(), f.negrita) << f.componente->objectName().toStdString();
  }
}

TEST_F(Ventana, TheSpinFactorCaptionFitsItsLabel) {
  Crear();
  const QFontMetrics medidas(form->Label1->font());
  EXPECT_LE(medidas.horizontalAdvance(form->Label1->text()), form->Label1->width());
}

TEST_F(Ventana, ItemsHaveTheirListsHeight) {
  Crear();
  const std::pair<TListBox*, int> alturas[] = {
      {form->ListBox1, 13}, {form->ListBox2, 16}, {form->ListBox3, 16}, {form->ListBox4, 16}};
  for (auto [lista, alto] : alturas) {
    lista->Agregar("a");
    lista->Agregar("b");
    EXPECT_EQ(lista->ItemHeight(), alto);
    EXPECT_EQ(lista->visualItemRect(lista->item(1)).height(), alto)
        << lista->objectName().toStdString();
    EXPECT_EQ(lista->visualItemRect(lista->item(1)).top(), alto)
        << lista->objectName().toStdString();
  }
}

TEST_F(Ventana, TabOrderFollowsTheDesign) {
  Crear();
  const QStringList esperado = {"Panel1",   "ProgressBar1", "ProgressBar2", "GroupBox1", "ListBox1",
                                "ListBox2", "GroupBox2",    "ListBox3",     "ListBox4",  "Edit1"};
  // Walk the focus chain once round, keeping the designed components.
  QStringList visto;
  QWidget* w = form->Panel1;
  do {
    if (esperado.contains(w->objectName()) && !visto.contains(w->objectName()))
      visto << w->objectName();
    w = w->nextInFocusChain();
  } while (w != form->Panel1);
  EXPECT_EQ(visto, esperado);
  // What takes focus with Tab, in that order.
  EXPECT_EQ(form->ListBox1->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  EXPECT_EQ(form->Edit1->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(Ventana, ResizingMovesNothing) {
  Crear();
  form->show();
  for (QSize tamano : {QSize(500, 300), QSize(1400, 1000), QSize(956, 640)}) {
    form->resize(tamano);
    QCoreApplication::processEvents();
    for (const Componente& c : kComponentes)
      EXPECT_EQ(form->findChild<QWidget*>(QString::fromLatin1(c.nombre))->geometry(), c.geometria)
          << c.nombre << " at " << tamano.width() << "x" << tamano.height();
  }
}

}  // namespace
