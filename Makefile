# The two commands of the README, `make run` and `make test`, and `make preview`. All set the
# machine up first. `make sanitize` builds and runs the unit and gpu tests under the sanitizers alone.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build run preview test sanitize bench clean

setup:
	@bash setup/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARQUO_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash tools/run.sh $(BUILD)

preview: build
	@bash tools/run.sh $(BUILD) preview

test: build
	@bash tools/test.sh $(BUILD)

sanitize: setup
	@bash tools/sanitize.sh

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && LP_NUM_THREADS=4 "$$b"; done

clean:
	rm -rf $(BUILD)
