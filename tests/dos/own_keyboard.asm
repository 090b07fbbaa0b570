; A DOS .COM program with its own keyboard handler on INT 09h that reads
; the scan codes from port 60h, as games and some tools do. Without a
; command tail it does not pass them on (it acknowledges the interrupt
; itself) and shows the first four codes; with one (any word) it chains
; to the BIOS handler after reading the port, then reads the key through
; INT 16h and shows both.
        org 100h
        mov ax, 3509h
        int 21h
        mov [old9], bx
        mov [old9 + 2], es
        push cs
        pop es
        mov al, [80h]           ; tail length: chained when there is one
        mov [chain], al
        mov ax, 2509h
        mov dx, new9
        int 21h
        mov ah, 09h
        mov dx, waiting
        int 21h
        cmp byte [chain], 0
        jne .bios
.wait:  cmp byte [count], 4
        jb .wait
        mov cx, 4
        jmp .show
.bios:  mov ah, 00h
        int 16h
        mov [key], al
        mov cx, 1
.show:  push ds
        lds dx, [old9]
        mov ax, 2509h
        int 21h
        pop ds
        mov si, codes
        mov di, line + 5
.hex:   lodsb
        call hexbyte
        inc di
        loop .hex
        cmp byte [chain], 0
        je .print
        mov byte [di], 'k'
        mov byte [di + 1], 'e'
        mov byte [di + 2], 'y'
        mov byte [di + 3], ' '
        mov al, [key]
        mov [di + 4], al
.print: mov ah, 09h
        mov dx, line
        int 21h
        mov ax, 4C00h
        int 21h

; AL as two hexadecimal digits at DI, DI past them.
hexbyte:
        push ax
        shr al, 4
        call digit
        pop ax
        and al, 0Fh
digit:  add al, '0'
        cmp al, '9'
        jbe .put
        add al, 7
.put:   stosb
        ret

new9:   push ax
        push bx
        in al, 60h
        xor bx, bx
        mov bl, [cs:count]
        cmp bl, 4
        jae .kept
        mov [cs:codes + bx], al
        inc byte [cs:count]
.kept:  pop bx
        cmp byte [cs:chain], 0
        jne .pass
        mov al, 20h             ; end of interrupt, the BIOS never sees it
        out 20h, al
        pop ax
        iret
.pass:  pop ax
        jmp far [cs:old9]

old9    dd 0
chain   db 0
count   db 0
key     db 0
codes   db 0, 0, 0, 0
waiting db 'own keyboard: press a key', 13, 10, '$'
line    db 'port                      ', 13, 10, '$'
