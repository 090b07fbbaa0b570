; A DOS .COM program that locks the first bytes of a file it makes
; (LOCKED.TMP, removed again), as a tool that shares its data files does,
; and ends with the lock's error code (0 when it was granted).
        org 100h
        mov ah, 3Ch             ; create
        xor cx, cx
        mov dx, locked
        int 21h
        jc failed
        mov bx, ax
        mov ax, 5C00h           ; lock: CX:DX from, SI:DI bytes
        xor cx, cx
        xor dx, dx
        xor si, si
        mov di, 16
        int 21h
        mov bp, 0
        jnc close
        mov bp, ax
close:  mov ah, 3Eh
        int 21h
        mov ah, 41h             ; delete
        mov dx, locked
        int 21h
        mov ax, bp
        mov ah, 4Ch
        int 21h
failed: mov ax, 4CFFh
        int 21h

locked db 'LOCKED.TMP', 0
