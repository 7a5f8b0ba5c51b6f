"""The exceptions and warnings of the quire package."""


class FormulaError(ValueError):
    """A formula text that does not compile.

    ``text`` is the formula as given, ``position`` the 1-based character
    where it stops making sense (None when the reason names no place, such
    as an unknown range name), ``reason`` the engine's explanation.
    """

    def __init__(self, text, position, reason):
        super().__init__(text, position, reason)
        self.text = text
        self.position = position
        self.reason = reason

    def __str__(self):
        return f"not a valid formula: {self.reason}: {self.text}"


class ThreadError(RuntimeError):
    """A sheet used from a thread other than the one it belongs to."""


class EngineWarning(UserWarning):
    """A message of the engine (a damaged record, a linked file not found)."""
