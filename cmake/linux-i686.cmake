# 32-bit Linux build on a 64-bit machine (g++-multilib): proves the exact 32-bit record and
# the same output bits as the other targets.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/run-linux32)
# The i386 libraries' pkg-config files (fontconfig), not the build machine's.
find_program(PKG_CONFIG_EXECUTABLE NAMES i686-linux-gnu-pkg-config i386-linux-gnu-pkg-config)
