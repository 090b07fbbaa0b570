; A DOS .COM program that draws on video page 1 and shows that page
; (INT 10h AH=05h), cursor there too, waits for a key, and goes back to
; page 0.
        org 100h
        mov ax, 0B900h          ; page 1 of 80x25: 4096 bytes on
        mov es, ax
        mov si, text
        mov di, 3 * 160
.put:   lodsb
        or al, al
        jz .shown
        mov ah, 0Eh
        stosw
        jmp .put
.shown: mov ax, 0501h
        int 10h
        mov ah, 02h
        mov bh, 1
        mov dx, 0400h
        int 10h
        mov ah, 00h
        int 16h
        mov ax, 0500h
        int 10h
        mov ax, 4C00h
        int 21h

text db 'Drawn on page 1', 0
