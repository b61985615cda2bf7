// The main of the window tests on Xvfb: the xcb platform, the OpenGL
// implementation, one QApplication for every case.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <QApplication>
#include <cstddef>

#include "platform/gl/D3D8GL.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  ::testing::InitGoogleTest(&argc, argv);
  PonerFabricaD3D8(FabricaD3D8GL());
  int resultado;
  {
    QApplication aplicacion(argc, argv);
    resultado = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Closing the display unloads Mesa's driver, and LeakSanitizer, which
    // looks at exit, would take what the driver's static data still held for
    // leaks. Keep every library loaded so far until the process ends.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
          if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
            dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
          return 0;
        },
        nullptr);
#endif
  }
  PonerFabricaD3D8({});
  return resultado;
}
