"""Generator of the table-driven SAX schema parsers (see main.py)."""
