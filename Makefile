# Two commands for a new machine:
#   make run    installs what is missing, builds, starts the program on the user's sample project
#   make test   installs what is missing, builds, runs all tests headless
BUILD   := build
# The whole program built with AddressSanitizer and UBSan (CMake option FQ_SANITIZE_ALL).
ASAN    := build-asan-all
# The test programs that `make test` runs there: the data layer, the readers and writers of the
# exchange files, their commands and the dialogs, and the benches' allocation counter (which takes
# its counts from the sanitizer there). `make test-sanitize-all` runs all of them.
SANITIZED := test_basic test_jetsql test_ado test_benchmem \
             test_isybau2006reader test_fixedcolumn test_isybaufiles test_xml test_exchange \
             test_xmlroundtrip test_exchangecommands test_exchangebounds test_fixedcolumnmenus \
             test_objectdialogs test_masterdialogs test_observationdialogs test_manholedialog \
             test_graphicdialogs
# The fuzz targets as libFuzzer programs with AddressSanitizer and UBSan (CMake option FQ_FUZZ, clang).
FUZZ    := build-fuzz
JOBS    ?= $(shell nproc)
# The program `make run` starts.
FQ_PROGRAM := ./$(BUILD)/bin/fq
# Where `make install` puts the program (below $(DESTDIR), when it is given: a staging folder).
PREFIX  ?= /usr/local

# The zones the tests of dates and times (ctest label "dates") run in besides the machine's own:
# one with daylight saving time in the northern summer, one south of the equator whose daylight
# saving time (until 2019) began at midnight, so that some of its days have no 00:00.
ZONES   := Europe/Berlin America/Sao_Paulo

.PHONY: all deps configure build run install test test-zones sanitize-configure test-sanitize test-sanitize-all fuzz bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	    cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program opens the user's own copy of the sample project, which its first start makes in the
# user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents), never the copy
# in the program folder that the build makes.
run: build
	@docs=$$(dirs="$${XDG_CONFIG_HOME:-$$HOME/.config}/user-dirs.dirs"; \
	         [ -f "$$dirs" ] && . "$$dirs"; echo "$${XDG_DOCUMENTS_DIR:-$$HOME/Documents}"); \
	 $(FQ_PROGRAM) "$$docs/FQ 7.3/Beispiel/Beispiel.fq7"

# The program folder into $(PREFIX)/lib/fq, the program as $(PREFIX)/bin/fq, its desktop entry, icon
# and the type of the project files into $(PREFIX)/share (cmake/FqInstall.cmake).
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test: build
	@QT_QPA_PLATFORM=offscreen dbus-run-session -- \
	    ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-zones
	@$(MAKE) --no-print-directory test-sanitize

test-zones: build
	@for zone in $(ZONES); do \
	    echo "Tests of dates and times in the time zone $$zone"; \
	    TZ=$$zone QT_QPA_PLATFORM=offscreen dbus-run-session -- \
	        ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L dates || exit 1; \
	done

# The sanitizers' options are set per test by the build (see cmake/FqHelpers.cmake); each case
# carries the name of its program as its label.
sanitize-configure: deps
	@if [ ! -f $(ASAN)/build.ninja ]; then \
	    cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFQ_SANITIZE_ALL=ON; \
	fi

test-sanitize: sanitize-configure
	@cmake --build $(ASAN) -j $(JOBS) --target $(SANITIZED)
	@QT_QPA_PLATFORM=offscreen dbus-run-session -- \
	    ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) -L '^($(subst $(eval) ,|,$(strip $(SANITIZED))))$$'

test-sanitize-all: sanitize-configure
	@cmake --build $(ASAN) -j $(JOBS)
	@QT_QPA_PLATFORM=offscreen dbus-run-session -- \
	    ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

fuzz:
	@./scripts/install-deps.sh fuzz
	@if [ ! -f $(FUZZ)/build.ninja ]; then \
	    cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFQ_FUZZ=ON; \
	fi
	@cmake --build $(FUZZ) -j $(JOBS)

# The benchmark programs of build/bench/, one after the other (its sub-folders are CMake's own),
# on a session bus of their own (the held-open bench starts the program as an automation server);
# a program that fails fails the target, after the others ran.
bench: build
	@dbus-run-session -- sh -c 'status=0; for b in $(BUILD)/bench/*; do \
	    if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b" || status=1; fi; \
	done; exit $$status'

clean:
	@rm -rf $(BUILD) $(ASAN) build-asan $(FUZZ)
