// The framework includes libjpeg's header inside a namespace of its own and takes the library's
// boolean type from there. On Windows the library declares that type only where the system's RPC
// header has not declared it already, which windows.h always has by then: here the library sees
// that header as not yet included, so that it declares its own (the same unsigned char).
#pragma push_macro("__RPCNDR_H__")
#undef __RPCNDR_H__
#include_next <jpeglib.h>
#pragma pop_macro("__RPCNDR_H__")
