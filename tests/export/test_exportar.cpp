#include <gtest/gtest.h>
TEST(Exportar, Nada) {}
