// Request bodies in pieces and the cursor over them.
#include "platform/HttpBody.h"

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"

void THttpBody::Append(std::string_view Bytes) {
  // Empty pieces are never stored, so a source is never asked for zero bytes and FSize stays the
  // sum of the stored sizes.
  if (Bytes.empty())
    return;
  FPieces.push_back({Bytes, Bytes.size(), {}});
  FSize += Bytes.size();
}

void THttpBody::Append(std::uint64_t Size, THttpBodySource Source) {
  if (Size == 0)
    return;
  FPieces.push_back({{}, Size, std::move(Source)});
  FSize += Size;
}

bool THttpBodyReader::Settle() {
  const auto& pieces = FBody.Pieces();
  // A piece counts as sent once FOffset reaches its size; the offset starts again at 0 in the next
  // piece.
  while (FPiece < pieces.size() && FOffset >= pieces[FPiece].Size) {
    ++FPiece;
    FOffset = 0;
  }
  return FPiece < pieces.size();
}

std::string_view THttpBodyReader::NextHeld(std::size_t Count) {
  // A source piece gives nothing here, so the transport has to take it through Read.
  if (!Settle() || FBody.Pieces()[FPiece].Source)
    return {};
  const std::string_view rest = FBody.Pieces()[FPiece].Bytes.substr(FOffset);
  const std::string_view part = rest.substr(0, Count);
  FOffset += part.size();
  return part;
}

std::size_t THttpBodyReader::Read(char* Target, std::size_t Count) {
  std::size_t done = 0;
  while (done < Count && Settle()) {
    const THttpBody::TPiece& piece = FBody.Pieces()[FPiece];
    // The amount is bounded by the room left and by the rest of the piece, so one pass never
    // crosses into the next piece. For example, Count 100 with 20 bytes left in the piece gives
    // 20.
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(Count - done, piece.Size - FOffset));
    std::size_t got;
    if (piece.Source) {
      // A source that reports more than it was asked for is cut back to want, so FOffset cannot
      // run past the piece.
      got = std::min(piece.Source(Target + done, want), want);
      // The size went out in the request's head already: a short piece would corrupt the request.
      if (got == 0)
        throw Exception(L"The data to send ended before its announced size");
    } else {
      std::memcpy(Target + done, piece.Bytes.data() + FOffset, want);
      got = want;
    }
    FOffset += got;
    done += got;
  }
  return done;
}
