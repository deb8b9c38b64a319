// The runtime's exception base, which every error class of the system derives from.
#pragma once

#include <exception>
#include <string>

// Carries a wide message and reports its class name, so that error boxes can show both.
// what() gives the message in UTF-8 for logs and test output.
class Exception : public std::exception {
public:
  explicit Exception(std::wstring message);
  ~Exception() override = default;

  const std::wstring& Message() const noexcept { return FMessage; }
  virtual std::wstring ClassName() const { return L"Exception"; }
  const char* what() const noexcept override { return FWhat.c_str(); }

private:
  std::wstring FMessage;
  std::string FWhat;
};

// Declares an exception class with its own name; Base is Exception or one of its descendants.
#define VT_DECLARE_EXCEPTION(Name, Base)                                                           \
  class Name : public Base {                                                                       \
  public:                                                                                          \
    using Base::Base;                                                                              \
    std::wstring ClassName() const override { return L## #Name; }                                 \
  }

// An index outside a list's bounds ("Index out of bounds", "List index out of bounds (%d)").
VT_DECLARE_EXCEPTION(EListError, Exception);
// A failed operating-system call; the message names the object and gives the system's reason.
VT_DECLARE_EXCEPTION(EOSError, Exception);
// A message format that does not fit its arguments (an edited language file, for instance).
VT_DECLARE_EXCEPTION(EFormatError, Exception);
