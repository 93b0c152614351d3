// Unicode 8.0 character properties: one shared record per distinct property set.
#pragma once

#include <cstdint>

enum UnicodeCategory : int16_t {
  UC_CN = 0, UC_LU, UC_LL, UC_LT, UC_LM, UC_LO, UC_MN, UC_MC, UC_ME, UC_ND, UC_NL, UC_NO, UC_PC,
  UC_PD, UC_PS, UC_PE, UC_PI, UC_PF, UC_PO, UC_SM, UC_SC, UC_SK, UC_SO, UC_ZS, UC_ZL, UC_ZP,
  UC_CC, UC_CF, UC_CS, UC_CO,
};

// Bidirectional classes (0: none).
enum UnicodeBidi : int16_t {
  UB_NONE = 0, UB_L, UB_LRE, UB_LRO, UB_R, UB_AL, UB_RLE, UB_RLO, UB_PDF, UB_EN, UB_ES, UB_ET,
  UB_AN, UB_CS, UB_NSM, UB_BN, UB_B, UB_S, UB_WS, UB_ON, UB_LRI, UB_RLI, UB_FSI, UB_PDI,
};

// Decomposition types; 0 is canonical (or none when the mapping is null).
enum UnicodeDecomposition : int16_t {
  UD_CANONICAL = 0, UD_FONT, UD_NOBREAK, UD_INITIAL, UD_MEDIAL, UD_FINAL, UD_ISOLATED, UD_CIRCLE,
  UD_SUPER, UD_SUB, UD_VERTICAL, UD_WIDE, UD_NARROW, UD_SMALL, UD_SQUARE, UD_FRACTION, UD_COMPAT,
};

enum : uint32_t {
  UNICODE_FLAG_MIRRORED = 1,           // bidi mirrored
  UNICODE_FLAG_COMP_EXCLUSION = 2,     // never a composition result
  UNICODE_FLAG_IGNORABLE = 4,          // default ignorable
};

struct UnicodeProperties {
  int16_t category;
  int16_t combiningClass;
  int16_t bidiClass;
  int16_t decompositionType;
  const int32_t* decomposition;  // code points ended by -1, or null
  const int32_t* caseFolding;    // full case folding ended by -1, or null
  int32_t uppercase;             // -1: none
  int32_t lowercase;
  int32_t titlecase;
  int32_t composition1st;        // index as the first of a composing pair, -1 none
  int32_t composition2nd;        // index as the second, -1 none
  uint32_t flags;
};

// The record of a code point; unassigned code points (and those above 0x10FFFF) give record 0.
const UnicodeProperties* Unicode_GetProperties(uint32_t codePoint);
// Number of distinct records (record 0 included).
int32_t Unicode_RecordCount();
