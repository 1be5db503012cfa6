# Prints the folder of plasma-wayland-protocols' XML files, as its CMake package names it (the
# package has no pkg-config file). ARCH is the multiarch folder that CMake packages live under
# (lib/ARCH/cmake).
set(CMAKE_LIBRARY_ARCHITECTURE "${ARCH}")
find_package(PlasmaWaylandProtocols REQUIRED)
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${PLASMA_WAYLAND_PROTOCOLS_DIR}")
