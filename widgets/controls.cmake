# Shared controls: buttons, edits, tables, delegates, filters, panels.
list(APPEND KV_WIDGETS_CONTROL_SOURCES
)
