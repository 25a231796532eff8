# 64-bit ARM Linux, Debian's arm64: 64-bit Raspberry Pi OS on a Raspberry Pi 3, 4 or 5.
# Needs g++-aarch64-linux-gnu, and qemu-user for the tests.
set(triple aarch64-linux-gnu)
set(processor aarch64)
set(debian_architecture arm64)
set(qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
