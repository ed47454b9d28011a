# Kez II — top-level commands. The code itself is built by CMake.
#   make demo   install what is missing (compiler, CMake, Ninja), build kez alone,
#               run copies of the sample projects
#   make test   install what is missing (also GoogleTest, Qt 6, ALGLIB), build
#               everything, run the whole test suite; WARNINGS_AS_ERRORS=ON fails
#               the build on any compiler warning (.ci/run sets it)
#   make install PREFIX=DIR  build the programs of the build folder's configuration
#               (kez; kez-gui after make test) and install them, stripped, with the
#               documents, the three example projects and the example hook
#               library's source (default PREFIX /usr/local)
#   make fuzz   install clang and its sanitizer runtime when missing, build the fuzz
#               targets and run each FUZZ_SECONDS
#   make tsan   install clang and its sanitizer runtime when missing, build kez and
#               the test of the ordered hand-over with the thread sanitizer, run the
#               test and the three examples at MaxThreads 9 (TSAN_RUNS times); fails
#               on any data race reported (not part of make test)
#   make bench  install Google Benchmark when missing, build and run the benchmarks
#   make screenshot  a picture of the desktop window in a run, for the README (docs/);
#               make test fails once the window's sources change until it is made again

BUILD_DIR   ?= build
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 600
PREFIX      ?= /usr/local
WARNINGS_AS_ERRORS ?= OFF
SAMPLE      ?= examples/sample
INTERVALS   ?= examples/intervals
# What kez alone needs (make demo, make install on a fresh build folder).
DEMO_PACKAGES = cmake g++ make ninja-build
# What the tests and the desktop window need besides: GoogleTest, Qt 6, ALGLIB
# (the reference solver of one test, nothing else uses it) and the locale tools
# of a test.
TEST_PACKAGES = libgtest-dev libgmock-dev qt6-base-dev libalglib-dev locales
# Only for the targets of their name.
FUZZ_PACKAGES = clang libclang-rt-dev
BENCH_PACKAGES = libbenchmark-dev
SCREENSHOT_PACKAGES = xvfb xauth

# Every configuration of the build folder says which parts it holds, so that one
# folder serves make demo and make test in either order.
# CMAKE_ARGS: further options for CMake (a compiler launcher, say).
CMAKE_ARGS ?=
CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DKEZ_WARNINGS_AS_ERRORS=$(WARNINGS_AS_ERRORS) $(CMAKE_ARGS)
ALL_PARTS  = -DKEZ_BUILD_TESTS=ON -DKEZ_BUILD_GUI=ON -DKEZ_BUILD_BENCH=ON
KEZ_ALONE  = -DKEZ_BUILD_TESTS=OFF -DKEZ_BUILD_GUI=OFF -DKEZ_BUILD_BENCH=OFF

TSAN_RUNS   ?= 1

.PHONY: setup setup-demo configure configure-demo build test demo install fuzz tsan bench screenshot clean

# Install the Debian packages of $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

# The sample's reports and temporary folders (its `Mask` and `IntermediateMask`,
# taken from the project folder; they ship empty with the sample).
REPORTS     = Reports/
TEMP        = Temp/

# Run a variant of the sample ($(1)): a copy of the sample with the variant's
# files over it and its "Param.txt" lines after the sample's.
define demo_variant
	@d=$(BUILD_DIR)/demo/$(notdir $(1)); rm -rf $$d && cp -r $(SAMPLE) $$d && cp -r $(1)/. $$d/ && \
	  cat $(SAMPLE)/Param.txt $(1)/Param.txt > $$d/Param.txt && \
	  (cd $$d && ../../kez . auto); status=$$?; \
	  echo; echo "$(notdir $(1)) variant run in $$d"; echo "History: $$d/$(REPORTS)History.txt"; \
	  echo "Outputs (the reports folder): $$d/$(REPORTS)"; echo "Work files (the temporary folder): $$d/$(TEMP)"; \
	  exit $$status
endef

setup:
	$(call install_missing,$(DEMO_PACKAGES) $(TEST_PACKAGES))

setup-demo:
	$(call install_missing,$(DEMO_PACKAGES))

configure: setup
	@$(CONFIGURE) $(ALL_PARTS) > /dev/null

# kez alone: no test, window or benchmark, none of their packages looked for.
configure-demo: setup-demo
	@$(CONFIGURE) $(KEZ_ALONE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Only what the demo runs: kez.
demo: configure-demo
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kez
	@rm -rf $(BUILD_DIR)/demo && mkdir -p $(BUILD_DIR)/demo && cp -r $(SAMPLE) $(BUILD_DIR)/demo/
	@cd $(BUILD_DIR)/demo/$(notdir $(SAMPLE)) && ../../kez . auto; status=$$?; \
	  echo; echo "Sample project run in $(BUILD_DIR)/demo/$(notdir $(SAMPLE))"; \
	  echo "History: $(BUILD_DIR)/demo/$(notdir $(SAMPLE))/$(REPORTS)History.txt"; \
	  echo "Outputs (the reports folder): $(BUILD_DIR)/demo/$(notdir $(SAMPLE))/$(REPORTS)"; \
	  echo "Work files (the temporary folder): $(BUILD_DIR)/demo/$(notdir $(SAMPLE))/$(TEMP)"; exit $$status
	@# The time-interval variant: the sample's network and inputs with its own settings.
	@cp -r $(SAMPLE) $(BUILD_DIR)/demo/$(notdir $(INTERVALS)) && cp $(INTERVALS)/* $(BUILD_DIR)/demo/$(notdir $(INTERVALS))/
	@echo; cd $(BUILD_DIR)/demo/$(notdir $(INTERVALS)) && ../../kez . auto; status=$$?; \
	  echo; echo "Time-interval variant run in $(BUILD_DIR)/demo/$(notdir $(INTERVALS))"; \
	  echo "Per-interval and period reports:"; ls $(REPORTS) | grep -iE \
	    '^(MOE|LinkVols|TurnMove|Movement|Output|Signal|Someway|Allway|QueueLengths|LengthDs|VehTrips|WalkTrip|Shared rideTrip|Table)[0-9]*\.(txt|dta|bin)$$' | tr '\n' ' '; echo; \
	  echo "History: $(BUILD_DIR)/demo/$(notdir $(INTERVALS))/$(REPORTS)History.txt"; exit $$status
	$(call demo_variant,examples/refine)

# The programs of the build folder as configured (a fresh folder is configured as
# make demo does), stripped: -gsplit-dwarf leaves their debug information in the
# build folder, which an install does not take along.
install: $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,configure-demo)
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target programs
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# Configured again once Google Benchmark is there: without it the build has no benchmarks.
bench: setup
	$(call install_missing,$(BENCH_PACKAGES))
	@$(CONFIGURE) $(ALL_PARTS) > /dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz: setup
	$(call install_missing,$(FUZZ_PACKAGES))
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKEZ_FUZZ=ON -DKEZ_BUILD_TESTS=OFF -DKEZ_BUILD_BENCH=OFF -DKEZ_BUILD_GUI=OFF > /dev/null
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS)
	@for f in $(BUILD_DIR)-fuzz/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); corpus=$(BUILD_DIR)-fuzz/corpus/$$name; \
	  mkdir -p $$corpus; cp -n fuzz/seeds/$${name#fuzz_}/* $$corpus/ 2>/dev/null || true; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 $$corpus || exit 1; \
	done

# The thread sanitizer's build: kez and the unit test of the ordered hand-over of
# pieces (JoinPiecesInOrder), clang -fsanitize=thread -O1 -g. The examples are laid
# out as make demo lays them, with MaxThreads 9 appended to each "Param.txt", and run
# TSAN_RUNS times; every report goes to $(BUILD_DIR)-tsan/runs/. tsan.supp names
# what the sanitizer cannot see the order of, each with its reason.
TSAN_DIR    = $(BUILD_DIR)-tsan
TSAN_TESTS  = model_ordered_pieces_test
tsan: setup
	$(call install_missing,$(FUZZ_PACKAGES))
	@CC=clang CXX=clang++ cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEZ_TSAN=ON \
	  -DKEZ_BUILD_TESTS=ON -DKEZ_BUILD_BENCH=OFF -DKEZ_BUILD_GUI=OFF $(CMAKE_ARGS) > /dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target kez $(TSAN_TESTS)
	@export TSAN_OPTIONS="halt_on_error=0 exitcode=0 suppressions=$(CURDIR)/tsan.supp"; \
	  runs=$(TSAN_DIR)/runs; rm -rf $$runs && mkdir -p $$runs; status=0; \
	  for t in $(TSAN_TESTS); do \
	    $(TSAN_DIR)/tests/$$t > $$runs/$$t.log 2>&1 || { echo "$$t failed (see $$runs/$$t.log)"; status=1; }; \
	  done; \
	  for r in $$(seq 1 $(TSAN_RUNS)); do for v in sample intervals refine; do \
	    d=$$runs/$$v; rm -rf $$d && cp -r $(SAMPLE) $$d; \
	    case $$v in \
	      intervals) cp $(INTERVALS)/* $$d/ ;; \
	      refine) cp -r examples/refine/. $$d/ && cat $(SAMPLE)/Param.txt examples/refine/Param.txt > $$d/Param.txt ;; \
	    esac; \
	    printf 'MaxThreads[1]\t9\n' >> $$d/Param.txt; \
	    (cd $$d && $(CURDIR)/$(TSAN_DIR)/kez . auto) > $$runs/$$v-$$r.log 2>&1 || { echo "$$v run $$r failed (see $$runs/$$v-$$r.log)"; status=1; }; \
	  done; done; \
	  races=$$(cat $$runs/*.log | grep -c 'WARNING: ThreadSanitizer: data race'); \
	  echo "Thread sanitizer: $$races data race reports (logs in $$runs)"; \
	  [ "$$races" -eq 0 ] && exit $$status; grep -l 'ThreadSanitizer: data race' $$runs/*.log; exit 1

# The window under a virtual X display (xvfb-run needs both packages).
screenshot: configure
	$(call install_missing,$(SCREENSHOT_PACKAGES))
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kez-gui-screenshot
	@mkdir -p docs
	@xvfb-run -a -s "-screen 0 1100x560x24" env QT_QPA_PLATFORM=xcb $(BUILD_DIR)/kez-gui-screenshot docs/kez-gui.png
	@cmake -DSOURCE_DIR=$(CURDIR) -DMODE=WRITE -P cmake/window_picture.cmake
	@echo "docs/kez-gui.png (made from the window's sources of docs/kez-gui.sources; make test checks they are current)"

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-fuzz $(BUILD_DIR)-tsan
