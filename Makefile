# Thin wrapper over CMake so the everyday commands are short.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all configure demo test clean windows windows-test windows-package

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

demo: all
	./demo.sh $(BUILD)/queltrix

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

PREFIX ?= /usr/local

.PHONY: install package

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built by dpkg-buildpackage from debian/ (its tests run
# too): $(BUILD)/queltrix_VERSION_ARCH.deb. PACKAGE_BUILD=-F builds the
# source package as well.
PACKAGE_BUILD ?= -b

package:
	packaging/debian_package.sh $(BUILD) $(PACKAGE_BUILD)

# The Windows build, cross-built with mingw-w64; its tests run under Wine.
WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_FLAGS ?=

windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows-test: windows
	tests/wine/run_windows_tests.sh $(WINDOWS_BUILD) $(JOBS)

windows-package: windows
	cd $(WINDOWS_BUILD) && cpack -G ZIP
