"""The 32-bit ELF hash by which every name of a document is identified."""


def elf_hash(text: str) -> int:
    """Hash of the UTF-8 bytes of text, each byte taken as a signed char."""
    h = 0
    for byte in text.encode("utf-8"):
        c = byte - 256 if byte > 127 else byte
        h = ((h << 4) + c) & 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xFFFFFFFF
    return h
