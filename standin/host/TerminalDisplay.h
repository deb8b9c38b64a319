// The host's display in interactive mode: its screen drawn on the terminal farhost runs in.
#pragma once

#include "standin/host/FarHost.h"
#include "standin/host/Terminal.h"
#include "standin/host/TerminalRenderer.h"

class TerminalDisplay : public HostDisplay {
public:
  // Takes over the terminal (see Terminal) until destroyed.
  TerminalDisplay(int inputFd, int outputFd) : FTerminal(inputFd, outputFd) {}

  void Show(const CellScreen& screen) override;
  bool Size(int& width, int& height) const override { return FTerminal.Size(width, height); }
  const Terminal& GetTerminal() const { return FTerminal; }

private:
  Terminal FTerminal;
  TerminalRenderer FRenderer;
  int FWidth = -1, FHeight = -1;
};
