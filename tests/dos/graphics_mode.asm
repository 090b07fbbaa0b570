; A DOS .COM program that draws in graphics mode 13h and waits for a key
; there, then goes back to text mode and says which key it got.
        org 100h
        mov ax, 0013h
        int 10h
        mov ax, 0A000h
        mov es, ax
        xor di, di
        mov al, 0Eh
        mov cx, 320 * 10
        rep stosb
        mov ah, 00h
        int 16h
        mov [got_key], al
        mov ax, 0003h
        int 10h
        mov ah, 09h
        mov dx, got
        int 21h
        mov ax, 4C00h
        int 21h

got db 'text again, got '
got_key db '?', 13, 10, '$'
