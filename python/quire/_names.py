"""The range names of a sheet as a mapping."""

from collections.abc import MutableMapping

from ._quire import Sheet


class Names(MutableMapping):
    """The range names of a sheet: name -> range text ('B41' or 'B74..W74').

    Letter case does not matter in look-ups; names are listed as they were
    defined. Setting a name defines or moves it, del removes it; the
    changes are saved with the sheet.
    """

    def __init__(self, sheet):
        self._sheet = sheet

    def _all(self):
        return dict(self._sheet._names())

    def __getitem__(self, name):
        if not isinstance(name, str):
            raise KeyError(name)
        for key, where in self._sheet._names():
            if key.upper() == name.strip().upper():
                return where
        raise KeyError(name)

    def __setitem__(self, name, where):
        if not isinstance(name, str):
            raise TypeError("a range name is a str")
        self._sheet._define_name(name, where)

    def __delitem__(self, name):
        if not isinstance(name, str):
            raise KeyError(name)
        self._sheet._delete_name(name)

    def __iter__(self):
        return iter([key for key, _ in self._sheet._names()])

    def __len__(self):
        return len(self._sheet._names())

    def __repr__(self):
        return f"quire.Names({self._all()!r})"


def _names(self):
    """The sheet's range names, a mapping (see quire.Names)."""
    return Names(self)


Sheet.names = property(_names)
