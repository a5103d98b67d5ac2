/*
 * Creates the private test home, runs every test under a QApplication, and destroys the
 * QApplication before removing the home.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "test_env.h"

int main(int argc, char** argv) {
  talvo::test::InstallTestHome();
  ::testing::InitGoogleTest(&argc, argv);
  int rc;
  {
    QApplication app(argc, argv);
    rc = RUN_ALL_TESTS();
  }
  talvo::test::RemoveTestHome();
  return rc;
}
