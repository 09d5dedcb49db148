# make run    build the programs and mkdemo (only the game's packages), write the demo installation and
#             start kalder on it
# make test   build everything with the sanitizers and run every test, build the release under -Werror,
#             run each fuzzer briefly
# make test-shuffled  only the largest test programs, each as one shuffled process for three seeds
# make bench  build optimised and run the benchmarks, then gather the headline figures (tools/bench-goals.sh)
# make bench-build  only build the benchmarks, into build/release/bench
# make demo-sound  play kshow's sound script into build/demo/sound.wav (no sound card needed) and check it
# make demo-cd     play the demo disc's music track into build/demo/cd.wav (no sound card needed) and check it
# make demo-film   run kalder's start-up with the demo's opening film into build/demo/film.wav and check it

JOBS ?= $(shell nproc)
# New build folders use Ninja, which compiles a program's sources while the libraries it needs are
# still linking; a folder configured before keeps the generator it has.
GENERATOR = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)
RELEASE := build/release
TESTS := build/test
DEMO := build/demo

.PHONY: all deps game test-shuffled test-run test-side-builds fuzz-build fuzz-smoke release release-werror run rundx test bench bench-build clean demo-input fuzz demo-display demo-frame demo-controls demo-sound demo-prof demo-cd demo-film demo-film-picture demo-title demo-moves demo-lost-display demo-ripple demo-replay demo-saves demo-options demo-editor demo-menu demo-panels demo-special

all: release

deps:
	@tools/install-deps.sh

# The two programs and mkdemo, all that make run needs: no test framework, no X server, no other
# compiler, no developers' tool.
game:
	@tools/install-deps.sh run
	cmake -S . -B $(RELEASE) $(call GENERATOR,$(RELEASE)) -DCMAKE_BUILD_TYPE=Release -DKALDER_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS) --target kalder kalderdx mkdemo

# The programs, mkdemo and the developers' tools; no test and no benchmark.
release: deps
	cmake -S . -B $(RELEASE) $(call GENERATOR,$(RELEASE)) -DCMAKE_BUILD_TYPE=Release -DKALDER_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

# The release build with warnings as errors (make test runs it, so that the optimiser's warnings are
# caught as the sanitizer build's are); the setting stays in build/release's cache.
release-werror: deps
	cmake -S . -B $(RELEASE) $(call GENERATOR,$(RELEASE)) -DCMAKE_BUILD_TYPE=Release -DKALDER_TESTS=OFF -DKALDER_WERROR=ON
	cmake --build $(RELEASE) -j $(JOBS)

$(DEMO): game
	$(RELEASE)/tools/mkdemo/mkdemo --sage --lantern $(DEMO)

run: game
	$(RELEASE)/tools/mkdemo/mkdemo --sage --lantern $(DEMO)
	cd $(DEMO) && ../release/programs/kalder

rundx: game
	$(RELEASE)/tools/mkdemo/mkdemo --sage --lantern $(DEMO)
	cd $(DEMO) && ../release/programs/kalderdx

# The sanitizer build, then every test and beside them the release build under -Werror and the fuzz
# build, side by side, at a low priority so that the long test processes keep their cores and the
# builds take what the tests leave; then each fuzzer for a few seconds over the seeds the tests wrote.
# (Started beside the sanitizer build, the side builds slowed it by a third on an 8-core machine, niced
# or not, and the whole run by half a minute.)
test: deps
	cmake -S . -B $(TESTS) $(call GENERATOR,$(TESTS)) -DCMAKE_BUILD_TYPE=Debug -DKALDER_SANITIZE=ON -DKALDER_WERROR=ON -DKALDER_BENCH=OFF
	cmake --build $(TESTS) -j $(JOBS)
	$(MAKE) --no-print-directory -j2 test-run test-side-builds
	$(MAKE) --no-print-directory fuzz-smoke FUZZ_TIME=3 FUZZ_SEEDS=$(abspath $(TESTS))/fuzz/fuzz-seeds

# The address sanitizer clears the shadow of a large freed block with memset instead of mapping it
# afresh: each new mapping stops every core to flush its address cache, which cost the tests about a
# tenth of their time; nothing it checks changes.
TEST_ENV = ASAN_OPTIONS="clear_shadow_mmap_threshold=1073741824$${ASAN_OPTIONS:+:$$ASAN_OPTIONS}"
test-run:
	cd $(TESTS) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

# Their output goes to a log, shown whole if one fails, so that it does not interleave with the tests'.
SIDE_LOG = $(TESTS)/side-builds.log
test-side-builds:
	@mkdir -p $(TESTS)
	@echo "release -Werror and fuzz builds beside the tests: $(SIDE_LOG)"
	@if nice -n 15 $(MAKE) --no-print-directory -j2 release-werror fuzz-build FUZZ_TIME=3 FUZZ_SEEDS=$(abspath $(TESTS))/fuzz/fuzz-seeds > $(SIDE_LOG) 2>&1; \
	then echo "release -Werror and fuzz builds: done"; else cat $(SIDE_LOG); exit 1; fi

# Only the largest test programs, each as one process with its cases shuffled, for three seeds, on the
# sanitizer build: a test that passes only in the order it was written fails here.
test-shuffled: deps
	cmake -S . -B $(TESTS) $(call GENERATOR,$(TESTS)) -DCMAKE_BUILD_TYPE=Debug -DKALDER_SANITIZE=ON -DKALDER_WERROR=ON -DKALDER_BENCH=OFF
	cmake --build $(TESTS) -j $(JOBS)
	cd $(TESTS) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS) -L shuffled

# The fuzz harnesses under clang's libFuzzer: a short run of each (make fuzz FUZZ_TIME=600 for longer,
# make fuzz FUZZ_RUNS=1000000 for a count of executions, with no time limit unless FUZZ_TIME is given;
# FUZZ_SEEDS=<folder> takes the seeds another build wrote instead of writing them).
FUZZ := build/fuzz
FUZZ_RUNS ?=
FUZZ_SEEDS ?=
FUZZ_TIME ?= $(if $(FUZZ_RUNS),0,20)
FUZZ_TIMEOUT = $(if $(filter 0,$(FUZZ_TIME)),86400,$$(( $(FUZZ_TIME) + 120 )))
fuzz: fuzz-build
	$(MAKE) --no-print-directory fuzz-smoke

fuzz-build: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ) $(call GENERATOR,$(FUZZ)) -DCMAKE_BUILD_TYPE=Debug -DKALDER_FUZZ=ON -DKALDER_TESTS=OFF -DKALDER_BENCH=OFF -DKALDER_WERROR=ON -DKALDER_FUZZ_TIME=$(FUZZ_TIME) -DKALDER_FUZZ_RUNS=$(FUZZ_RUNS) -DKALDER_FUZZ_SEED_DIR=$(FUZZ_SEEDS)
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers

fuzz-smoke:
	cd $(FUZZ) && ctest -L fuzz --output-on-failure -j $(JOBS) --timeout $(FUZZ_TIMEOUT)

bench-build: release
	-@tools/install-deps.sh bench
	cmake -S . -B $(RELEASE) -DKALDER_BENCH=ON
	cmake --build $(RELEASE) -j $(JOBS) --target benchmarks

bench: bench-build
	mkdir -p $(RELEASE)/bench-out
	for b in $(RELEASE)/bench/*_bench; do $$b --benchmark_repetitions=5 | tee $(RELEASE)/bench-out/$$(basename $$b).txt; done
	tools/bench-goals.sh $(RELEASE)/bench-out

clean:
	rm -rf build

demo-input: release
	xvfb-run -a tools/xvfb-demo.sh input

# The control mapping under Xvfb: Up, Left held for a second, Space and Escape, as control words.
demo-controls: release
	xvfb-run -a tools/xvfb-demo.sh controls

# The display under Xvfb: windows and full screen, screenshots checked, pictures in build/demo.
demo-display: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh display

# The game's hot keys under Xvfb: letterbox bands and screen sizes checked on screenshots, Alt+X
# ends it; kdev blend adds the menu's darkened pictures. Everything lands in build/demo.
demo-frame: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh frame

# The opening film under Xvfb: a screenshot of kalder's window 1.5 s in, its black bands and moving
# picture checked (build/demo/film-picture.png).
demo-film-picture: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh film-picture

# The title under Xvfb: the intro, the menu's ring under the arrow keys, "NEW GAME" into the level and
# Escape out of the menu, for kalder and kalderdx; screenshots checked, build/demo/title-*.png.
demo-title: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh title

# The hero played by real keys under Xvfb, in Project1 (Up through Project0's exit first): jumped,
# walked and turned; screenshots checked, build/demo/moves-*.png.
demo-moves: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh moves

# The game's X server ended under it (at the title, in the level, with an error box up): kalder ends
# within two seconds with one line and status 1; build/demo/lost-display-*.err.
demo-lost-display: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh lost-display

# The ripple over the menu picture under Xvfb: three drops and the circle of drops by real keys,
# screenshots compared, Escape ends kshow; build/demo/ripple-*.png.
demo-ripple: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh ripple

# The committed key script recorded headless into build/demo's replay (kdev replay record), then played
# back in the game's window under Xvfb (kshow replay); a screenshot with the replay indicator checked,
# build/demo/replay-kshow.png.
demo-replay: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh replay

# The level editor under Xvfb (kshow edit): its title, the object picker by S, an object edited by real
# clicks and stored by X, the database saved when the window closes; build/demo/editor-*.png.
demo-editor: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh editor

# The automatic save under Xvfb: two new games in build/demo/saves (written afresh), the slot table
# and the thumbnail checked with kdev saves, the first run loading both saves from the in-game menu's
# list, a third run loading from the title's; build/demo/saves-*.txt, slot1.png and saves-*.png.
demo-saves: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh saves

# The options screen and the in-game menu under Xvfb: the title's options rows flipped, then L and
# Escape in the level; screenshots checked, build/demo/options-*.png.
demo-options: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh options

# The in-game menu under Xvfb: its system rows, the options inside it, the ring and "CONTINUE", and
# "Quit" ending the program; screenshots checked, build/demo/menu-*.png.
demo-menu: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh menu

# Sound through SDL's disk audio driver: build/demo/sound.wav and its spectrogram sound.png, checked
# with sox.
demo-sound: release
	tools/audio-demo.sh sound

# The profiler's bars and frame rate over the cubes under Xvfb (kshow prof): a screenshot checked,
# build/demo/prof.png, and the last figures the tool printed.
demo-prof: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh prof

# CD audio through SDL's disk audio driver: the demo disc's track 2 into build/demo/cd.wav and its
# spectrogram cd.png, checked with sox, then the playlist 0x0302.
demo-cd: release
	tools/audio-demo.sh cd

# The title's intro through SDL's disk audio driver: kalder runs 7 s in a fresh installation,
# its output lands in build/demo/film.wav and film.png, checked with sox (one 440 Hz tone of 3 s, then
# silence).
demo-film: release
	tools/audio-demo.sh film

# The spells panel under Xvfb: the gem picked up beside the hero's start, Tab into the panel, 2 puts it
# into hand slot 1, "ADVENTURE" empty, the HUD after; screenshots checked, build/demo/panels/panels-*.png.
demo-panels: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh panels

# The special actors under Xvfb, in make run's installation without the sage and the creature (whose
# talk and blows take the keys): the demo save loaded from the title and walked into Project1, where
# key 3 casts its spirit power and Up steers the hero's see-through stand-in; then a new game walks
# into Project1, where the stance and a run of kicks turn the hero into the winged form for about half
# a minute; screenshots checked, build/demo/special/special-*.png.
demo-special: release
	@tools/install-deps.sh demo
	tools/xvfb-demo.sh special
