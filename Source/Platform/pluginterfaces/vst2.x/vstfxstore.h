#pragma once

// The layout of a VST2 bank file holding one opaque chunk, which the VST3 wrapper writes in front
// of the processor's state so that projects saved with the VST2 build of the plug-in keep loading.
// All integers are stored big-endian; the wrapper swaps them. The chunk begins at byte 160.

// The wrapper includes this file inside a namespace, so it includes no headers of its own.

typedef int VstInt32;

struct fxBank
{
    VstInt32 chunkMagic; // 'CcnK'
    VstInt32 byteSize;   // size of the bank after this field, including the chunk
    VstInt32 fxMagic;    // 'FBCh' for a bank that holds an opaque chunk
    VstInt32 version;
    VstInt32 fxID;      // the plug-in's unique code
    VstInt32 fxVersion; // the plug-in's version code
    VstInt32 numPrograms;
    VstInt32 currentProgram;
    char future[124];

    union
    {
        struct
        {
            VstInt32 size; // chunk size in bytes
            char chunk[8]; // variable length: the chunk continues past the end of the struct
        } data;
    } content;
};

static_assert (sizeof (VstInt32) == 4, "bank fields are 32-bit");
static_assert (__builtin_offsetof(fxBank, content) + sizeof (VstInt32) == 160, "the chunk of a bank must start at byte 160");
