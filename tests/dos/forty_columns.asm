; A DOS .COM program in 40-column text mode (mode 1): text at both ends of
; the first row and on the second, then a key, then back to 80 columns.
        org 100h
        mov ax, 0001h
        int 10h
        mov ax, 0B800h
        mov es, ax
        mov si, left
        xor di, di
        call show
        mov si, right
        mov di, 35 * 2
        call show
        mov si, second
        mov di, 40 * 2
        call show
        mov ah, 00h
        int 16h
        mov ax, 0003h
        int 10h
        mov ax, 4C00h
        int 21h

show:   lodsb
        or al, al
        jz .done
        mov ah, 07h
        stosw
        jmp show
.done:  ret

left db 'Left', 0
right db 'Right', 0
second db 'Second row', 0
