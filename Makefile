# Two set-up commands for newcomers: `make run` and `make test`. Both install what is missing first.
MAKEFLAGS += --no-print-directory
BUILD := build/release
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
FILE  ?=
SAMPLE := samples/sample.eml

.PHONY: run test deps build package asan-test tsan-test clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "Starting the Plumeread window$(if $(FILE), on $(FILE),)"; \
	  exec $(BUILD)/app/plumeread $(FILE); \
	else \
	  echo "No display found: decoding $(if $(FILE),$(FILE),$(SAMPLE)) with the command-line tool."; \
	  echo "---"; \
	  $(BUILD)/cli/plumeread-cli --utf8 $(if $(FILE),$(FILE),$(SAMPLE)); \
	  echo "---"; \
	  echo "To open the window, run 'make run' in a desktop session (or with DISPLAY set), e.g. 'make run FILE=mail.eml'."; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian packages in build/package: plumeread (the programs), libplumeread1 and libplumeread-dev
# (the C library) and python3-plumeread, <name>_<version>_<arch>.deb, built with Debian's hardening
# flags and their dependencies found by dpkg-shlibdeps. `apt-get install ./build/package/plumeread_*.deb`
# installs the programs.
package:
	@./scripts/install-deps.sh package
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  cmake --preset package >/dev/null \
	    -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	    -DCMAKE_SHARED_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	    -DCMAKE_MODULE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	@cmake --build --preset package -j $(JOBS)
	@cmake --build --preset package --target package

asan-test: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@cd build/asan && ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer needs a build of its own; the first race it reports fails the test that ran into it.
tsan-test: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 $${TSAN_OPTIONS:-}" \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
