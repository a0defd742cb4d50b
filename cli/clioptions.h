// Command-line options of zelvoni-cli.
#pragma once
