"""Every case of the harness kit's list (tests/kit/cases.cpp), the same list every other host is
held to, asked through the package as the library takes it: each text passed as it is (raw), each
filter by the library's own rule (library_rule)."""
import pytest

import tuneledger


def answer_of(hit):
    return "NOT FOUND!" if hit is None else f"{hit.index}-{hit.entry}"


def ask(call, text, number):
    if call == "TextSearch":
        return answer_of(tuneledger.search(text, number, raw=True))
    assert call == "TermFilter"
    return answer_of(tuneledger.filter(text, number, raw=True, library_rule=True))


def test_kit_case(kit_case):
    call, number, expected = kit_case["call"], kit_case["number"], kit_case["expected"]
    # The package never passes a null text; the library takes null as the empty text.
    text = kit_case["text"] if kit_case["text"] is not None else ""
    if call == "Lookup":
        if expected == "Out of range":
            with pytest.raises(IndexError):
                tuneledger.entry(number)
        else:
            assert tuneledger.entry(number) == expected
    elif "\0" in text:
        # The library ends a text at NUL; the package refuses it, and the text up to the NUL
        # answers as the case does.
        with pytest.raises(ValueError, match="NUL"):
            ask(call, text, number)
        assert ask(call, text[:text.index("\0")], number) == expected
    else:
        assert ask(call, text, number) == expected
