// The runtime's exception base.
#include "platform/Exception.h"

#include "platform/Text.h"

Exception::Exception(std::wstring message)
    : FMessage(std::move(message)), FWhat(WideToUtf8(FMessage)) {}
