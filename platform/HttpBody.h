// A request body in pieces, and the cursor the transports send it with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Fills Target with up to Count of a piece's next bytes and returns how many; 0 when it has none.
// It may raise: the request is then aborted and the exception leaves HttpPerform unchanged.
using THttpBodySource = std::function<std::size_t(char* Target, std::size_t Count)>;

// The pieces are sent one after another, so that large data goes out from where it already is,
// without being gathered into one buffer first: bytes the caller holds (borrowed: they must
// outlive HttpPerform), or a source read while the transport sends, which must deliver exactly
// the size announced for it.
class THttpBody {
public:
  struct TPiece {
    std::string_view Bytes; // a held piece
    std::uint64_t Size = 0; // its size (held or read)
    THttpBodySource Source; // a read piece
  };

  THttpBody() = default;
  // A body of one held piece, so that a text can be given where a body is expected.
  THttpBody(std::string_view Bytes) { Append(Bytes); }
  THttpBody(const std::string& Bytes) { Append(Bytes); }
  THttpBody(const char* Bytes) { Append(std::string_view(Bytes)); }

  void Append(std::string_view Bytes);
  void Append(std::uint64_t Size, THttpBodySource Source);

  std::uint64_t Size() const { return FSize; }
  bool Empty() const { return FSize == 0; }
  const std::vector<TPiece>& Pieces() const { return FPieces; }

private:
  std::vector<TPiece> FPieces;
  std::uint64_t FSize = 0;
};

// Walks a body's pieces in order for a transport.
class THttpBodyReader {
public:
  explicit THttpBodyReader(const THttpBody& Body) : FBody(Body) {}

  // The next held bytes (at most Count), passed on without a copy; empty when the next piece is
  // read from a source or the body is all sent.
  std::string_view NextHeld(std::size_t Count);
  // Copies up to Count next bytes to Target; 0 when the body is all sent. Raises Exception when a
  // source ends before the size announced for it.
  std::size_t Read(char* Target, std::size_t Count);

private:
  // Skips pieces that are all sent; false at the end of the body.
  bool Settle();

  const THttpBody& FBody;
  std::size_t FPiece = 0;
  std::uint64_t FOffset = 0; // within the current piece
};
