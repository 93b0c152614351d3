// The table of typed call sites, generated at compile time: 0 to 4 arguments of either kind and 5 to 16
// numbers, each with a number or a text result, called through the platform's own C calling convention.
#include "runner/function/External/External_Dispatch.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace {

template <bool Text>
using ArgType = std::conditional_t<Text, const char*, double>;

// Bit i stands for argument i, counted from the lowest bit: mask 5 (binary 101) makes arguments 0
// and 2 text.
constexpr bool IsText(uint32_t mask, size_t i) { return ((mask >> i) & 1u) != 0; }

template <uint32_t Mask, size_t I>
ArgType<IsText(Mask, I)> Pick(const ExternalArgs& a) {
  // The branch must be chosen at compile time: the return type is either a pointer or a double,
  // and the other return would not convert to it.
  if constexpr (IsText(Mask, I)) return a.text[I];
  else return a.number[I];
}

// Expands the index pack twice, once for the parameter types and once for the values. Mask 2 with
// indices 0 and 1 gives a function taking (double, const char*), called with number[0] and
// text[1].
template <uint32_t Mask, bool TextResult, size_t... I>
ExternalResult CallWith(void* entry, const ExternalArgs& a, std::index_sequence<I...>) {
  using Result = std::conditional_t<TextResult, const char*, double>;
  using Function = Result (*)(ArgType<IsText(Mask, I)>...);
  ExternalResult r;
  // The cast takes the signature on trust, so the kinds given at definition must match the
  // function's real parameters and result.
  Result value = reinterpret_cast<Function>(entry)(Pick<Mask, I>(a)...);
  if constexpr (TextResult) r.text = value;
  else r.number = value;
  return r;
}

template <size_t Count, uint32_t Mask, bool TextResult>
ExternalResult Thunk(void* entry, const ExternalArgs& a) {
  return CallWith<Mask, TextResult>(entry, a, std::make_index_sequence<Count>{});
}

// Every kind mask of `Count` mixed arguments.
template <size_t Count, bool TextResult, uint32_t... Masks>
constexpr std::array<ExternalThunk, sizeof...(Masks)> MixedRow(std::integer_sequence<uint32_t, Masks...>) {
  // The masks arrive in ascending order from 0, so a thunk's position in the array equals its
  // mask. Find relies on that when it indexes by mask.
  return {&Thunk<Count, Masks, TextResult>...};
}

template <size_t Count, bool TextResult>
constexpr auto Mixed() {
  return MixedRow<Count, TextResult>(std::make_integer_sequence<uint32_t, (1u << Count)>{});
}

// Numbers only, for 5 to 16 arguments.
template <bool TextResult, size_t... Extra>
constexpr std::array<ExternalThunk, sizeof...(Extra)> NumberRow(std::index_sequence<Extra...>) {
  // Extra starts at 0, so the first entry takes 4 + 1 + 0 = 5 arguments and the last, with Extra
  // 11, takes 16.
  return {&Thunk<kExternalMaxMixedArguments + 1 + Extra, 0, TextResult>...};
}

constexpr size_t kNumberCounts = kExternalMaxArguments - kExternalMaxMixedArguments;

template <bool TextResult>
ExternalThunk Find(int32_t count, uint32_t mask) {
  static constexpr auto m0 = Mixed<0, TextResult>();
  static constexpr auto m1 = Mixed<1, TextResult>();
  static constexpr auto m2 = Mixed<2, TextResult>();
  static constexpr auto m3 = Mixed<3, TextResult>();
  static constexpr auto m4 = Mixed<4, TextResult>();
  static constexpr auto many = NumberRow<TextResult>(std::make_index_sequence<kNumberCounts>{});
  switch (count) {
    case 0: return m0[mask];
    case 1: return m1[mask];
    case 2: return m2[mask];
    case 3: return m3[mask];
    case 4: return m4[mask];
    // Count 5 maps to index 0 and count 16 to index 11. These rows exist for mask 0 only, so a
    // text bit yields null.
    default: return mask == 0 ? many[size_t(count - kExternalMaxMixedArguments - 1)] : nullptr;
  }
}

}  // namespace

ExternalThunk External_Thunk(int32_t count, uint32_t textMask, bool textResult) {
  // This has to come first, because the shift below needs a count that is not negative.
  if (count < 0 || count > kExternalMaxArguments) return nullptr;
  // Keeps the mask inside the row Find will index: two arguments have four masks, 0 to 3, so mask
  // 4 is refused.
  if (count <= kExternalMaxMixedArguments && textMask >= (1u << count)) return nullptr;
  return textResult ? Find<true>(count, textMask) : Find<false>(count, textMask);
}
