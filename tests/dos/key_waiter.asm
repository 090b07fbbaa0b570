; A DOS .COM program that prints one line and waits for a key, as many
; DOS tools do before they end.
        org 100h
        mov ah, 09h
        mov dx, waiting_text
        int 21h
        mov ah, 00h             ; BIOS: wait for a key
        int 16h
        mov ax, 4C00h
        int 21h

waiting_text db 'Press any key', 13, 10, '$'
