# Included from tests/CMakeLists.txt. The fuzz target builds apart, with clang:
# see fuzz/CMakeLists.txt.
find_package(Threads REQUIRED)

# A plain second reading of the entry grammar and of the exercises.
add_library(reference STATIC reference.cpp reference.h)
target_compile_features(reference PUBLIC cxx_std_20)
# The conversion table holds the reference to the same rows.
if(TARGET convert_test)
    target_link_libraries(convert_test PRIVATE reference)
endif()
# So does the table of clicks, which the window test reads.
target_link_libraries(form_test PRIVATE reference)

# Every 32-bit value through the conversions. The full run takes minutes (about
# 1,200 instructions a value, 7 to 8 minutes of 2 idle cores), so it has the
# label "long"; a sample runs with the quick tests. On 2 cores shared with a
# build of Qt and other tests it was seen to take 30 minutes: its limit is twice
# that.
add_executable(roundtrip_test roundtrip_test.cpp)
target_link_libraries(roundtrip_test PRIVATE convert reference Threads::Threads)
add_test(NAME roundtrip_sampled COMMAND roundtrip_test)
add_test(NAME roundtrip_all COMMAND roundtrip_test --all)
set_tests_properties(roundtrip_all PROPERTIES LABELS long TIMEOUT 3600 RUN_SERIAL ON)

# Random user events at the window; --seed and --events replay a failure.
qt_add_executable(monkey_test monkey_test.cpp)
target_link_libraries(monkey_test PRIVATE ui resources reference Qt6::Test)
add_test(NAME monkey_short COMMAND monkey_test --seed 1 --events 8000)
set_tests_properties(monkey_short PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
# Long enough for the heap check (the short run is too short for it, and says
# so). Seed 5 grows the toolkit's caches in late steps of a megabyte or two.
add_test(NAME monkey_long COMMAND monkey_test --seed 5 --events 40000)
set_tests_properties(monkey_long PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS long TIMEOUT 1200)
