/*
 * The four stream classes' virtual destructors, each defined out of line here.
 */
#include "transfer/YunStream.h"

YunStream::~YunStream() = default;

InputYunStream::~InputYunStream() = default;

OutputYunStream::~OutputYunStream() = default;

IO_YunStream::~IO_YunStream() = default;
