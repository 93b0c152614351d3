// The buffer built-ins: create, read, write, files, copies, digests and compression by buffer index.
#include <cstdio>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/Buffer/Buffer_Async.h"
#include "runner/function/Buffer/Buffer_Manager.h"

namespace {

// Connects script calls to the buffer table and to the methods of Buffer_Standard. A handler reads
// its arguments, finds its buffer through Checked, Quiet or Buffer_Get, calls the method and
// stores the result, with SetReal releasing the old value first. Many handlers store a failure
// value before the lookup, so that an early return leaves it in place. LoadNew and FromBlock bring
// new buffers into the table, and Function_Buffer_Init registers the handlers under their script
// names.
void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

// The buffer named by an argument; reports "Illegal Buffer Index" when there is none.
Buffer_Standard* Checked(RValue* args, int32_t index) {
  int32_t id = Arg_GetInt32(args, index);
  Buffer_Standard* b = Buffer_Get(id);
  // Null is still returned after the report, so every caller tests the result before using it.
  if (!b) ShowRuntimeError("Illegal Buffer Index %d", id);
  return b;
}

// The buffer of an argument of a number-like kind, without a message.
Buffer_Standard* Quiet(const RValue& v) {
  // Only these kinds are converted to an index; any other gives null, so a query about it gets the
  // answer for a missing buffer.
  switch (v.Kind()) {
    case VALUE_REAL: case VALUE_STRING: case VALUE_INT32: case VALUE_INT64: case VALUE_BOOL:
      return Buffer_Get(Arg_GetInt32(&v, 1, 0));
    default:
      return nullptr;
  }
}

void F_Create(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  int32_t size = Arg_GetInt32(args, 0);
  int32_t kind = Arg_GetInt32(args, 1);
  int32_t alignment = Arg_GetInt32(args, 2);
  // Buffer_Create does not test the size or the alignment, so both are checked here.
  if (size < 1) {
    ShowRuntimeError("buffer_create: Illegal size %d", size);
    return;
  }
  // An alignment of 0 must not get through, because Fill divides by it.
  if (alignment < 1 || alignment > 1024) {
    ShowRuntimeError("buffer_create: Illegal alignment size %d", alignment);
    return;
  }
  // An unknown kind is reported by Buffer_Create, whose -1 becomes the result.
  SetReal(r, Buffer_Create(size, kind, alignment));
}

void F_Delete(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  int32_t id = Arg_GetInt32(args, 0);
  Buffer_Standard* b = Buffer_Get(id);
  // Deleting an index that holds no buffer does nothing and reports nothing.
  if (!b) return;
  // Buffer_AddUse raises this count for other holders of the buffer; deleting it now would leave
  // them with freed memory.
  if (b->m_UseCount > 0) {
    ShowRuntimeError("Cannot delete buffer, it's in use by %d others", b->m_UseCount);
    return;
  }
  Buffer_Delete(id);
}

void F_Write(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  if (Buffer_Standard* b = Checked(args, 0)) SetReal(r, b->Write(Arg_GetInt32(args, 1), &args[2]));
}

void F_Read(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  Buffer_Standard* b = Checked(args, 0);
  if (!b) return;
  SetReal(r, 0);
  // A read outside the buffer shows as a non-zero status together with -3 in r. Both are tested,
  // because -3 with status 0 is an ordinary value that was read.
  if (b->Read(Arg_GetInt32(args, 1), &r) != 0 && r.Kind() == VALUE_REAL && r.real == -3) {
    ShowRuntimeError("Attempting to read from outside the buffer, returning 0");
    SetReal(r, 0);
  }
}

void F_Poke(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = Checked(args, 0)) b->Poke(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

void F_Peek(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  Buffer_Standard* b = Checked(args, 0);
  if (!b) return;
  RValue_Clear(&r);
  // The result is undefined from the start, so a peek that stores nothing returns that.
  r = RValue_Undefined();
  b->Peek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &r);
}

void F_Seek(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  if (Buffer_Standard* b = Checked(args, 0)) SetReal(r, b->Seek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_Save(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  Buffer_Standard* b = Checked(args, 0);
  if (!b) return;
  // Offset 0 and count -1 select all m_Size bytes, not just the used part.
  b->Save(Arg_GetString(args, 1), 0, -1);
  SetReal(r, 0);
}

void F_SaveExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  // The arguments after the name are the offset and the count; GetRange cuts them to the buffer.
  if (Buffer_Standard* b = Checked(args, 0)) b->Save(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}

// A new grow buffer filled by fill, given a slot; -1 after the error naming the text.
template <typename Fill>
void LoadNew(RValue& r, const char* text, Fill fill) {
  SetReal(r, -1);
  // The buffer stays outside the table until it is filled, so a failed load takes no index and the
  // buffer is simply deleted here.
  Buffer_Standard* b = new Buffer_Standard();
  if (!fill(b)) {
    delete b;
    ShowRuntimeError("Cannot load buffer file %s", text ? text : "");
    return;
  }
  SetReal(r, Buffer_Adopt(b));
}

void F_Load(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  const char* name = Arg_GetString(args, 0);
  // An empty file counts as a success, so the script still gets a valid index.
  LoadNew(r, name, [&](Buffer_Standard* b) { return b->Load(name, 0, -1, 0); });
}

void F_LoadExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  // The whole file is copied; the third argument is the offset in the buffer.
  if (Buffer_Standard* b = Checked(args, 0)) b->Load(Arg_GetString(args, 1), 0, -1, Arg_GetInt32(args, 2));
}

void F_LoadPartial(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = Checked(args, 0)) {
    // The arguments after the name are the offset in the file, the count, and the offset in the
    // buffer.
    b->Load(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
  }
}

void F_Copy(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, 0);
  int32_t source = Arg_GetInt32(args, 0);
  int32_t destination = Arg_GetInt32(args, 3);
  Buffer_Standard* s = Buffer_Get(source);
  Buffer_Standard* d = Buffer_Get(destination);
  // The source is tested first, so when both indices are bad only the source is reported.
  if (!s) {
    ShowRuntimeError("Illegal Source Buffer Index %d", source);
  } else if (!d) {
    ShowRuntimeError("Illegal Destination Buffer Index %d", destination);
  } else if (s == d) {
    // Copy passes the source's m_Data along while the destination may be resized; with a single
    // buffer that memory could be replaced during the copy.
    ShowRuntimeError("Source and Destination buffers can't be the same");
  } else {
    s->Copy(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), d, Arg_GetInt32(args, 4));
  }
}

void F_Exists(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  r = RValue_Bool(Quiet(args[0]) != nullptr);
}

void F_GetType(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  Buffer_Standard* b = Quiet(args[0]);
  // A missing buffer gives -1 without an error, unlike the handlers that use Checked.
  SetReal(r, b ? b->m_Kind : -1);
}

void F_GetAlignment(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  Buffer_Standard* b = Quiet(args[0]);
  SetReal(r, b ? b->m_Alignment : -1);
}

void F_Fill(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = Checked(args, 0)) {
    // Scripts pass offset, type, value and size, while Fill takes offset, count and type before
    // the value, hence the changed order. Stride -1 places values by the buffer's alignment, and
    // true sets the bytes between them to zero.
    b->Fill(Arg_GetInt32(args, 1), Arg_GetInt32(args, 4), Arg_GetInt32(args, 2), &args[3], -1, true);
  }
}

void F_GetSize(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  // This is the allocated size, which can be larger than the used size.
  if (Buffer_Standard* b = Checked(args, 0)) SetReal(r, b->m_Size);
}

void F_Tell(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  if (Buffer_Standard* b = Checked(args, 0)) SetReal(r, b->m_Position);
}

void F_Resize(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = Checked(args, 0)) b->Resize(Arg_GetInt32(args, 1));
}

void F_MD5(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  // With a bad index or an empty buffer the result is left as it was.
  if (Buffer_Standard* b = Checked(args, 0)) b->MD5(&r, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_SHA1(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = Checked(args, 0)) b->SHA1(&r, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_Base64Encode(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = Checked(args, 0)) b->Base64Encode(&r, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_Base64Decode(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  const char* text = Arg_GetString(args, 0);
  // Decoding fails only when the text is null or longer than INT32_MAX / 2; the error then shows
  // the text in place of a file name.
  LoadNew(r, text, [&](Buffer_Standard* b) { return b->Base64Decode(text, 0, -1); });
}

void F_Base64DecodeExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  // Count -1 copies the whole decoded block, placed at the offset in the third argument.
  if (Buffer_Standard* b = Checked(args, 0)) b->Base64Decode(Arg_GetString(args, 1), Arg_GetInt32(args, 2), -1);
}

void F_SizeOf(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, Buffer_Standard::SizeOf(Arg_GetInt32(args, 0)));
}

void F_GetAddress(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  Buffer_Standard* b = Checked(args, 0);
  if (!b) return;
  RValue_Clear(&r);
  r = RValue_Undefined();
  // The script gets the address of the buffer's own memory, not of a copy, so it is good only
  // while the buffer keeps that memory.
  r.ptr = b->m_Data;
  r.kind = VALUE_PTR;
}

// Gives a new block a fixed buffer of exactly its length.
void FromBlock(RValue& r, uint8_t* block, int32_t length) {
  if (block && length > 0) {
    // Passing true gives the block to the buffer, which releases it, so it must not be freed here
    // as well.
    SetReal(r, Buffer_CreateFromMemory(block, length, true));
  } else {
    // Nothing is stored in r, so the -1 set by the calling handler remains the result.
    MemoryManager::Free(block);
  }
}

void F_Compress(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  Buffer_Standard* b = Buffer_Get(Arg_GetInt32(args, 0));
  if (!b) {
    // The bad index is reported through the error trace rather than ShowRuntimeError, and the
    // script receives -1.
    g_CoreServices.showErrorTrace("Error in buffer_compress(): Illegal Buffer Index", 0);
    return;
  }
  int32_t length = 0;
  // The block belongs to this handler until FromBlock either gives it to a new buffer or frees it.
  uint8_t* block = b->Compress(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &length);
  FromBlock(r, block, length);
}

void F_Decompress(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  Buffer_Standard* b = Buffer_Get(Arg_GetInt32(args, 0));
  if (!b) {
    g_CoreServices.showErrorTrace("Error in buffer_decompress(): Illegal Buffer Index", 0);
    return;
  }
  int32_t length = 0;
  // There is no range to pass: Decompress takes the used part of the buffer from its start.
  uint8_t* block = b->Decompress(&length);
  FromBlock(r, block, length);
}

}  // namespace

void Function_Buffer_Init() {
  // The number after each handler is its argument count. The handlers above index args without
  // looking at argc, so it must cover the highest index they read: F_Fill reads args[4] and is
  // registered with 5.
  Function_Add("buffer_create", F_Create, 3, 0);
  Function_Add("buffer_delete", F_Delete, 1, 0);
  Function_Add("buffer_write", F_Write, 3, 0);
  Function_Add("buffer_read", F_Read, 2, 0);
  Function_Add("buffer_poke", F_Poke, 4, 0);
  Function_Add("buffer_peek", F_Peek, 3, 0);
  Function_Add("buffer_seek", F_Seek, 3, 0);
  Function_Add("buffer_save", F_Save, 2, 0);
  Function_Add("buffer_save_ext", F_SaveExt, 4, 0);
  Function_Add("buffer_load", F_Load, 1, 0);
  Function_Add("buffer_load_ext", F_LoadExt, 3, 0);
  Function_Add("buffer_load_partial", F_LoadPartial, 5, 0);
  // The handlers of the five asynchronous functions come from Buffer_Async.h; only their
  // registration is done here.
  Function_Add("buffer_save_async", F_BufferSaveAsync, 4, 0);
  Function_Add("buffer_load_async", F_BufferLoadAsync, 4, 0);
  Function_Add("buffer_async_group_begin", F_BufferAsyncGroupBegin, 1, 0);
  Function_Add("buffer_async_group_end", F_BufferAsyncGroupEnd, 0, 0);
  Function_Add("buffer_async_group_option", F_BufferAsyncGroupOption, 2, 0);
  Function_Add("buffer_copy", F_Copy, 5, 0);
  Function_Add("buffer_exists", F_Exists, 1, 0);
  Function_Add("buffer_get_type", F_GetType, 1, 0);
  Function_Add("buffer_get_alignment", F_GetAlignment, 1, 0);
  Function_Add("buffer_fill", F_Fill, 5, 0);
  Function_Add("buffer_get_size", F_GetSize, 1, 0);
  Function_Add("buffer_tell", F_Tell, 1, 0);
  Function_Add("buffer_resize", F_Resize, 2, 0);
  Function_Add("buffer_md5", F_MD5, 3, 0);
  Function_Add("buffer_sha1", F_SHA1, 3, 0);
  Function_Add("buffer_base64_encode", F_Base64Encode, 3, 0);
  Function_Add("buffer_base64_decode", F_Base64Decode, 1, 0);
  Function_Add("buffer_base64_decode_ext", F_Base64DecodeExt, 3, 0);
  Function_Add("buffer_sizeof", F_SizeOf, 1, 0);
  Function_Add("buffer_get_address", F_GetAddress, 1, 0);
  Function_Add("buffer_compress", F_Compress, 3, 0);
  Function_Add("buffer_decompress", F_Decompress, 1, 0);
  Function_BufferGraphics_Init();
}
