// The field module allocates nothing: a counting global operator new watches whole
// editing sessions of every editor and every show operation, once the screen is open and
// the keys are queued (the key queue itself allocates as keys are pushed).
#include <atomic>
#include <cstdlib>
#include <new>

#include "fieldio_harness.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace feldwerk {
namespace {

using testing::FieldTest;
using testing::real6;
using testing::type;

using HeapTest = FieldTest;

TEST_F(HeapTest, EditorsAndShowOperationsAllocateNothing) {
  type("12a{bksp}{enter}");  // EditString
  type(
      "-123{enter}"
      "40000{enter}"
      "{esc}");  // EditInteger
  type(
      "-2147483647{enter}"
      "1.5{enter}");  // EditLongInt
  type(
      "65535{enter}"
      "{up}");  // EditWord
  type(
      "-12.5E-3{enter}"
      "1E99{enter}"
      "1E{enter}");  // EditFloat
  type(
      "123.456{enter}"
      "1-2{enter}");  // EditFixed

  EditCode code = ecChar;
  Text text = "Vorgabe";
  std::int16_t integer = 27;
  std::int32_t longInt = 7;
  std::uint16_t word = 1988;
  Real6 real;
  const long before = gAllocations.load();

  EditString(0, 0, 14, 7, TextChars, code, text);
  for (int i = 0; i < 3; ++i) EditInteger(0, 10, 14, IntMin, IntMax, code, integer);
  for (int i = 0; i < 2; ++i) EditLongInt(0, 20, 14, LongMin, LongMax, code, longInt);
  for (int i = 0; i < 2; ++i) EditWord(0, 30, 14, WordMin, WordMax, code, word);
  for (int i = 0; i < 3; ++i) EditFloat(0, 40, 14, 7, RealMin, RealMax, code, real);
  for (int i = 0; i < 2; ++i) EditFixed(0, 50, 14, 7, RealMin, RealMax, code, real);
  ShowField(0, 60, 14, 15, "INTEGER-Eingabe");
  ShowInteger(0, 70, 14, integer);
  ShowLongInt(0, 80, 14, longInt);
  ShowWord(0, 90, 14, word);
  ShowFloat(0, 100, 14, 10, real6(-0.00123));
  ShowFixed(0, 110, 14, 10, real6(1234567.89));

  EXPECT_EQ(gAllocations.load() - before, 0) << "allocations during the calls";
  EXPECT_EQ(text.view(), "12");
  EXPECT_EQ(integer, -123);
  EXPECT_EQ(longInt, -2147483647);
  EXPECT_EQ(word, 65535);
}

}  // namespace
}  // namespace feldwerk
