# 32-bit ARM Linux with hardware floating point, Debian's armhf: ARMv7 and later, so 32-bit
# Raspberry Pi OS on a Raspberry Pi 2 or later (a Pi 1 or Zero is ARMv6 and cannot run it).
# Needs g++-arm-linux-gnueabihf, and qemu-user for the tests.
set(triple arm-linux-gnueabihf)
set(processor arm)
set(debian_architecture armhf)
set(qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
