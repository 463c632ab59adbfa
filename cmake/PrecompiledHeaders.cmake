# Precompiled headers: the Qt and standard headers that nearly every file includes, compiled once in
# a build folder and reused by every target (parsing them was most of what compiling a file cost).
# Two of them, because a precompiled header is used only with the options it was made with: one for
# the libraries and programs, one for the test programs (with GoogleTest). Targets made by the
# helpers of FqHelpers.cmake take theirs from fq_use_precompiled_headers.
if(FQ_FUZZ)
  set(fq_pch_default OFF) # clang's builds of the fuzz targets
else()
  set(fq_pch_default ON)
endif()
option(FQ_PRECOMPILED_HEADERS "Compile the headers that nearly every file includes once per build folder"
       ${fq_pch_default})
if(NOT FQ_PRECOMPILED_HEADERS)
  return()
endif()

set(fq_pch_headers
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional> <stdexcept>
  <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QElapsedTimer> <QEvent> <QFile> <QFileInfo>
  <QHash> <QList> <QObject> <QPointer> <QProcess> <QRegularExpression> <QSet> <QString> <QStringList>
  <QTimer> <QVariant>
  <QGuiApplication> <QImage> <QKeyEvent> <QPainter> <QScreen>
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QHBoxLayout>
  <QHeaderView> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QPlainTextEdit> <QPushButton>
  <QRadioButton> <QTabWidget> <QTableView> <QTreeWidget> <QVBoxLayout> <QWidget>)

# A definition that a header was made with must be there wherever it is used: the libraries' header
# is made with the definitions of Qt's core alone, which every library has, and the include
# folders of the widgets.
add_library(fq_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cpp")
target_link_libraries(fq_pch PRIVATE Qt6::Core)
target_include_directories(fq_pch SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
                           $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
target_precompile_headers(fq_pch PRIVATE ${fq_pch_headers})

# Every test program links the test support (tests/support) and with it the widgets, Qt's test
# library and GoogleTest.

add_library(fq_pch_tests OBJECT "${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cpp")
target_link_libraries(fq_pch_tests PRIVATE Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
target_precompile_headers(fq_pch_tests PRIVATE ${fq_pch_headers} <QTest> <gtest/gtest.h>)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_options(fq_pch_tests PRIVATE -O1 -g1) # as the code of the tests (fq_test_code)
endif()
target_compile_options(fq_pch_tests PRIVATE ${FQ_TEST_CODE_SANITIZE_OPTIONS})
