// The json_encode and json_decode built-ins.
#include <cstdio>
#include <string>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/Json/Json_Internal.h"

namespace {

// Registers json_encode and json_decode, thin adapters from script arguments to the JSON helpers;
// encoding an index that names no map gives "", and a failed decode gives -1.
void F_JsonEncode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string text;
  Json_EncodeMap(Arg_GetInt32(args, argc, 0), &text);
  RValue::SetString(&result, text.c_str());
}

void F_JsonDecode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double index = -1;
  if (argc > 0 && args[0].kind == VALUE_STRING) {
    const char* text = RValue_GetText(&args[0]);
    index = json_internal::Decode(text ? std::string_view(text, size_t(args[0].str->length)) : std::string_view());
  } else {
    char number[400];
    // A number becomes text under the member default: 2.5 turns into { "default" : "2.50" }, so
    // only two decimals survive.
    std::snprintf(number, sizeof number, "{ \"default\" : \"%.2f\" }", Arg_GetReal(args, argc, 0));
    index = json_internal::Decode(number);
  }
  RValue_Clear(&result);
  result = RValue_Real(index);
}

}  // namespace

void Function_Json_Init() {
  Function_Add("json_encode", F_JsonEncode, 1, 1);
  Function_Add("json_decode", F_JsonDecode, 1, 1);
}
