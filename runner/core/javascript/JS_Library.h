// The script library's start-up: every standard object's setup, run once in this order by JS_InitPrototypes.
#pragma once

// Builds the whole library (the model's records first); only when the game data turns the script model on.
void JS_InitPrototypes();

void JS_Function_Setup();  // Function and Function.prototype
void JS_Global_Setup();    // the global object's own properties and the engine namespace object
void JS_Object_Setup();    // Object and Object.prototype
void JS_Array_Setup();     // Array and Array.prototype
void JS_String_Setup();    // String and String.prototype
void JS_Math_Setup();      // Math
void JS_Boolean_Setup();   // Boolean and Boolean.prototype
void JS_Error_Setup();     // Error and the error types
void JS_Number_Setup();    // Number and Number.prototype
void JS_Date_Setup();      // Date and Date.prototype
void JS_RegExp_Setup();    // RegExp and RegExp.prototype
void JS_JSON_Setup();      // JSON
