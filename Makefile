# The two commands a new machine needs: `make example` and `make test`.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all build example test bench fuzz install package tarball release picture windows-zip coverage \
  format lint clean

all: build

# The program alone: what running and installing need, with no GoogleTest.
build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS) --target brellnx

# Writes the two bulletin screens from the sample files in examples/, then says where they are
# (items 3 and 4 of examples/brellnx.cfg), as paths from the directory make was started in
# (make -C too), and how to look at each.
example_dir = $(shell realpath --relative-to="$(or $(PWD),$(CURDIR))" "$(CURDIR)/examples")
example_item = $(example_dir)/$(shell sed -n '$(1)s/\r$$//p' examples/brellnx.cfg)
example: build
	cd examples && ../$(BUILD_DIR)/run-target ../$(BUILD_DIR)/brellnx
	@echo
	@echo "The MONO screen is $(call example_item,3); to view it:"
	@echo "    iconv -f CP437 -t UTF-8 $(call example_item,3)"
	@echo "The ANSI screen is $(call example_item,4); to view it in colour on an ANSI terminal:"
	@echo "    clear; iconv -f CP437 -t UTF-8 $(call example_item,4)"

# Everything, tests included; says what to install when GoogleTest is missing.
test: build
	cmake --build --preset $(PRESET) -j $(JOBS)
	cmake --build --preset $(PRESET) -j $(JOBS) --target brellnx_test
	ctest --preset $(PRESET)

# Prints the benchmarks' one table (bench/run.sh says what it measures), for the build the
# .deb ships (preset default) and the static tarball's (static-x86_64), whatever PRESET is.
# Builds only what it times: brellnx in both, and the floor and the two timers. BENCH_RUNS
# scales its length; never part of `make test`.
BENCH_RUNS ?= 1000
bench:
	cmake --preset default >&2
	cmake --build --preset default -j $(JOBS) --target brellnx bench_floor bench_alternate bench_stop >&2
	cmake --preset static-x86_64 >&2
	cmake --build --preset static-x86_64 -j $(JOBS) --target brellnx >&2
	bench/run.sh build/default build/static-x86_64 $(BENCH_RUNS)

# Installs bin/brellnx, its manual page and the sample files under $(PREFIX), inside
# $(DESTDIR) when that is given (for staging or packaging). The directories it makes are
# rwxr-xr-x whatever the caller's umask (CMake makes them under the umask, whatever it is told).
PREFIX ?= /usr/local
install: build
	umask 022 && DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# Builds the Debian package brellnx_<version>_<architecture>.deb, which installs under /usr:
# amd64 here, arm64 and armhf with PRESET=arm64 and PRESET=armhf. It builds only brellnx, the
# one program the package holds: CPack installs through the build's `preinstall` target, which
# builds every target first (the tests too, slow for ARM) unless the build is configured with
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY. That stays in the build's cache, where it leaves `make test`
# and `make install` as they are. CPack gives the .deb's members, and the directories in it,
# the modes that the umask leaves, so it runs under 022 whoever calls it.
package:
	@echo "make package: configuring $(BUILD_DIR) (preset $(PRESET)) to install without building all"
	cmake --preset $(PRESET) -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	@echo "make package: building brellnx"
	cmake --build --preset $(PRESET) -j $(JOBS) --target brellnx
	@echo "make package: installing into CPack's staging directory and making the package"
	cd $(BUILD_DIR) && umask 022 && cpack
	@echo "make package: made" $(BUILD_DIR)/brellnx_*.deb

# Builds and tests the fully static Linux program, then makes its tarball
# build/<preset>/brellnx-<version>-linux-<arch>.tar.gz with install.sh: x86_64 here, aarch64 and
# armv7 with PRESET=static-arm64 and PRESET=static-armhf (their tests under qemu-user with no
# library of the target's).
TARBALL_PRESET := $(if $(filter static-%,$(PRESET)),$(PRESET),static-x86_64)
tarball:
	$(MAKE) test PRESET=$(TARBALL_PRESET)
	packaging/static_tarball.sh $(TARBALL_PRESET)

# Builds and tests the Windows program under Wine, then makes dist/brellnx-<version>-win64.zip.
windows-zip:
	$(MAKE) test PRESET=windows
	packaging/windows_zip.sh build/windows dist

# Builds every release file from a clean build whose tests passed, into dist/ with SHA256SUMS.
release:
	packaging/release.sh

# Renders the sample ANSI screen as a caller sees it into docs/ansi-screen.png, for the
# README (needs ansilove).
picture: example
	ansilove -q -o docs/ansi-screen.png examples/scores.ans

# Fuzzes the reader with libFuzzer (clang-14) for FUZZ_SECONDS; new inputs it finds go to
# build/fuzz/corpus, and an input that breaks a rule to build/fuzz/crash-*.
FUZZ_SECONDS ?= 60
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	mkdir -p build/fuzz/corpus
	build/fuzz/text_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -artifact_prefix=build/fuzz/ build/fuzz/corpus tests/fuzz/corpus

# Runs every test in a build that counts the lines run (gcc's --coverage), the runs that end by
# a signal too, and lists the lines of src/ that no test runs (needs gcovr). No figure in it
# is a goal. The rows that run brellnx as nobody or under a file-size limit fail here, since
# the counters cannot be written there, and their runs go uncounted; the report follows all
# the same.
coverage:
	cmake --preset coverage
	cmake --build --preset coverage -j $(JOBS)
	find build/coverage -name '*.gcda' -delete
	-ctest --preset coverage
	gcovr --root . --filter 'src/' --exclude '.*_test\.cpp' --txt build/coverage/coverage.txt \
	  build/coverage
	@cat build/coverage/coverage.txt

# The tracked C and C++ sources, and the shell scripts: those named *.sh and every other
# tracked file whose first line starts sh, bash or dash (.ci/run, packaging/armhf/preinst).
C_SOURCES = git ls-files '*.cpp' '*.h' '*.c'
SHELL_SCRIPTS = git ls-files -z | xargs -0 awk \
  'FNR == 1 && (FILENAME ~ /\.sh$$/ || /^\#!.*[\/ ](ba|da)?sh( |$$)/) { print FILENAME } { nextfile }'

# Rewrites the C and C++ sources in the house layout (.clang-format).
format:
	$(C_SOURCES) | xargs clang-format -i

# Changes nothing: fails when a C or C++ source is not in the house layout (`make format` puts
# it right), when shellcheck finds fault with a shell script, when a file of the program (not
# a test) includes iostreams or <regex>, when a file of src/common includes another room (its
# tests may use tests/support), when a file of src outside src/platform includes a header
# that ends in .h in angle brackets (a POSIX, Win32 or terminal one; the C++ library's have no
# .h, and a test's GoogleTest is let through), or when a commit's subject is longer than 72
# characters. The build keeps the rooms apart too (cmake/rooms.cmake); the greps say so
# without one. CI runs it. The subjects are counted from the commit where that habit began; a
# clone without it (a shallow one) has none of them to count.
SUBJECTS_SINCE := c8858e5
lint:
	$(C_SOURCES) | xargs clang-format --dry-run --Werror
	$(SHELL_SCRIPTS) | xargs shellcheck
	@streams=$$($(C_SOURCES) | grep '^src/' | grep -v '_test\.cpp$$' | \
	  xargs grep -lE '^#include <(iostream|fstream|sstream|regex)>' || true); \
	if [ -n "$$streams" ]; then \
	  echo "iostreams and <regex> in the program (they add start-up work and half a megabyte):"; \
	  echo "$$streams"; exit 1; \
	fi
	@rooms=$$($(C_SOURCES) | grep '^src/common/' | xargs grep -HnE '^#include "' | \
	  grep -vE '^[^:]+:[0-9]+:#include "common/' | \
	  grep -vE '^[^:]+_test\.cpp:[0-9]+:#include "support/' || true); \
	if [ -n "$$rooms" ]; then \
	  echo "src/common includes another room (it may use the standard library only):"; \
	  echo "$$rooms"; exit 1; \
	fi
	@system=$$($(C_SOURCES) | grep '^src/' | grep -v '^src/platform/' | \
	  xargs grep -HnE '^#include <[^>]*\.h>' | \
	  grep -vE '^[^:]+_test\.cpp:[0-9]+:#include <(gtest|gmock)/' || true); \
	if [ -n "$$system" ]; then \
	  echo "a POSIX, Win32 or terminal header outside src/platform:"; \
	  echo "$$system"; exit 1; \
	fi
	@if git cat-file -e $(SUBJECTS_SINCE)^{commit} 2>/dev/null; then \
	  long=$$(git log --format=%s $(SUBJECTS_SINCE)..HEAD | awk 'length > 72'); \
	  if [ -n "$$long" ]; then echo "subjects longer than 72 characters:"; echo "$$long"; exit 1; fi; \
	fi

clean:
	rm -rf build
