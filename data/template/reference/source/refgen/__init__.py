"""Generator of the reference rows of the template database (one CSV file per table)."""
