# Sourced by the start and test commands: the cmake options of the two build
# folders. The start command configures build/ exactly as the test command
# does, so whichever runs second finds its cache unchanged and builds only
# what is missing.
# build/: the program, the tests and the benchmarks.
QV_PLAIN_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=OFF -DQV_PROGRAM=ON -DQV_TESTS=ON -DQV_BENCH=ON)
# build-asan/: only the tests, under AddressSanitizer and UBSan.
QV_ASAN_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_PROGRAM=OFF -DQV_TESTS=ON -DQV_BENCH=OFF)
